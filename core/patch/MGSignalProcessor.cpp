/*
 * Property text goes in and out through whatever table GetPropertyTable returns, so overriding
 * that one method redirects reading, writing and MarkValuesChanged together.
 */
#include "core/patch/MGSignalProcessor.h"

MGPropertyTable& MGSignalProcessor::GetPropertyTable() { return MGStaticPropertyTable::SharedEmpty(); }

std::istream& MGSignalProcessor::ReadProperties(std::istream& is) { return GetPropertyTable().Read(is); }

std::ostream& MGSignalProcessor::WriteProperties(std::ostream& os) { return GetPropertyTable().Write(os); }

void MGSignalProcessor::MarkValuesChanged() {
    const MGPropertyTable& table = GetPropertyTable();
    for (int i = 0; i < table.GetCount(); ++i) {
        MGProperty& p = table.GetProperty(i);
        if (p.GetKind() != MGProperty::KindCString) p.MarkChanged();
    }
}
