#pragma once
// A double property whose value goes to a single-precision float: a hosted
// plug-in's parameter. Its text is the shortest that reads back as the same
// float, and reading rounds once to that float, so a document, a preset or
// the clipboard gives the plug-in back exactly what it had. Six digits, the
// text of every other double, would move a value such as 1/3 by one of the
// plug-in's own steps.
#include "core/signal/MGProperty.h"

class MGFloatValueProperty final : public MGDoubleProperty {
public:
    constexpr explicit MGFloatValueProperty(double value) : MGDoubleProperty(value) {}
    MGFloatValueProperty(const MGFloatValueProperty& other) = default;

    std::unique_ptr<MGProperty> Clone() const override;
    // A number, rounded to the nearest float (one beyond the float's range
    // stays as it is); on failure the value is kept.
    void Read(std::istream& is) override;
    void Write(std::ostream& os) const override;
};
