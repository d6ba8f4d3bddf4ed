/*
 * Text reading, writing and copying of a float-valued property, with parsing and formatting left
 * to proptext.
 */
#include "core/signal/MGFloatValueProperty.h"

#include "core/signal/PropertyText.h"

std::unique_ptr<MGProperty> MGFloatValueProperty::Clone() const {
    return std::make_unique<MGFloatValueProperty>(*this);
}

void MGFloatValueProperty::Read(std::istream& is) {
    double v;
    if (proptext::ReadFloatValue(is, v)) Publish(v);
    // Runs even when parsing failed and nothing was published.
    MarkChanged();
}

void MGFloatValueProperty::Write(std::ostream& os) const {
    proptext::Put(os, proptext::FormatShortestFloat(GetValue()));
}
