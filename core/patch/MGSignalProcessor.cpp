#include "core/patch/MGSignalProcessor.h"

MGPropertyTable& MGSignalProcessor::GetPropertyTable() { return MGStaticPropertyTable::SharedEmpty(); }

std::istream& MGSignalProcessor::ReadProperties(std::istream& is) { return GetPropertyTable().Read(is); }

std::ostream& MGSignalProcessor::WriteProperties(std::ostream& os) { return GetPropertyTable().Write(os); }
