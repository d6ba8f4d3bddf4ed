/*
 * Keeps clones of a table's stored properties and moves values between the clones, the table and
 * text. Clones and properties are paired by their position in StoredIndices(), so a change in that
 * order changes which value goes where. A separate flag tells whether the preset is filled,
 * because a table with no stored properties gives a filled preset with no values.
 */
#include "core/signal/MGPreset.h"

#include <algorithm>

#include "core/signal/PropertyText.h"

MGPreset::Values MGPreset::CloneStored() const {
    Values clones;
    for (int i : table_->StoredIndices()) clones.push_back(table_->GetProperty(i).Clone());
    return clones;
}

void MGPreset::Store() {
    if (!hasValues_) {
        values_ = CloneStored();
        hasValues_ = true;
        return;
    }
    // The clones are reused. If the lists differ in length, the surplus is left alone, and Assign
    // skips a pair whose kinds differ.
    const std::vector<int> stored = table_->StoredIndices();
    for (std::size_t k = 0; k < std::min(stored.size(), values_.size()); ++k)
        values_[k]->Assign(table_->GetProperty(stored[k]));
}

void MGPreset::Recall() {
    if (!hasValues_) return;
    const std::vector<int> stored = table_->StoredIndices();
    for (std::size_t k = 0; k < std::min(stored.size(), values_.size()); ++k)
        table_->GetProperty(stored[k]).Assign(*values_[k]);
}

void MGPreset::Clear() {
    values_.clear();
    hasValues_ = false;
}

std::istream& MGPreset::Read(std::istream& is) {
    char c;
    if (!proptext::OpenBraces(is, c)) return is;
    if (c == '}') {
        Clear();
        return is;
    }
    // Read into copies and take them only when the whole text is good.
    Values scratch;
    if (hasValues_) {
        for (const auto& v : values_) scratch.push_back(v->Clone());
    } else {
        scratch = CloneStored();
    }
    proptext::ReadValues(is, c, scratch);
    if (!is) return is;
    values_ = std::move(scratch);
    hasValues_ = true;
    return is;
}

std::ostream& MGPreset::Write(std::ostream& os) const {
    proptext::WriteValues(os, values_.size(), [&](std::size_t k) -> const MGProperty& { return *values_[k]; });
    return os;
}

std::istream& operator>>(std::istream& is, MGPreset& preset) { return preset.Read(is); }
std::ostream& operator<<(std::ostream& os, const MGPreset& preset) { return preset.Write(os); }
