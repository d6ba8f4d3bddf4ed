#pragma once
// A snapshot of a table's stored properties that can be recalled later.
// User-interface thread only: recalling replaces texts.
#include <istream>
#include <memory>
#include <ostream>
#include <vector>

#include "core/signal/MGPropertyTable.h"

class MGPreset {
public:
    // Empty; the table is not owned and must outlive the preset.
    explicit MGPreset(MGPropertyTable& table) : table_(&table) {}
    MGPreset(MGPreset&&) = default;
    MGPreset& operator=(MGPreset&&) = default;

    bool HasValues() const { return hasValues_; }
    // Takes the current values of the stored properties.
    void Store();
    // Gives the stored values back to the properties (each gets its changed
    // bit); an empty preset changes nothing.
    void Recall();
    void Clear();

    // The preset text: "{ ", the values joined by ", ", " }"; "{  }" when
    // empty. Reading "{ }" empties the preset; values missing from a text keep
    // what the preset held (or, when it was empty, the properties' current
    // values); extra values are skipped. A malformed text puts the stream into
    // its bad or failed state and leaves the preset as it was. The stream is
    // left right after the preset's closing brace.
    std::istream& Read(std::istream& is);
    std::ostream& Write(std::ostream& os) const;

private:
    using Values = std::vector<std::unique_ptr<MGProperty>>;
    Values CloneStored() const;

    MGPropertyTable* table_;
    Values values_;  // clones, one per stored property in table order
    bool hasValues_ = false;
};

std::istream& operator>>(std::istream& is, MGPreset& preset);
std::ostream& operator<<(std::ostream& os, const MGPreset& preset);
