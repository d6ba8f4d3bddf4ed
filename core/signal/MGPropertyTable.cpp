#include "core/signal/MGPropertyTable.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

#include "core/signal/PropertyText.h"

// Table

std::vector<int> MGPropertyTable::StoredIndices() const {
    std::vector<int> stored;
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (GetInfo(i).stored) stored.push_back(i);
    return stored;
}

const MGPropertyInfo& MGPropertyTable::NullInfo() {
    static const MGPropertyInfo info("", MGAbstractUnits::Instance(), 0.0, 0.0, false);
    return info;
}

std::istream& MGPropertyTable::Read(std::istream& is) {
    char c;
    if (!proptext::OpenBraces(is, c)) return is;
    // A text that breaks off keeps the values read before the fault (and the
    // stream fails); a value that is itself malformed leaves its property as
    // it was. Values are read into clones, so a half-read value never shows.
    const std::vector<int> stored = StoredIndices();
    std::vector<std::unique_ptr<MGProperty>> scratch;
    if (c != '}')
        for (int i : stored) scratch.push_back(GetProperty(i).Clone());
    const int read = proptext::ReadValues(is, c, scratch);
    for (std::size_t k = 0; k < static_cast<std::size_t>(read); ++k) GetProperty(stored[k]).Assign(*scratch[k]);
    return is;
}

std::ostream& MGPropertyTable::Write(std::ostream& os) const {
    const std::vector<int> stored = StoredIndices();
    proptext::WriteValues(os, stored.size(),
                          [&](std::size_t k) -> const MGProperty& { return GetProperty(stored[k]); });
    return os;
}

std::istream& operator>>(std::istream& is, MGPropertyTable& table) { return table.Read(is); }
std::ostream& operator<<(std::ostream& os, const MGPropertyTable& table) { return table.Write(os); }

// Class info

void MGStaticPropertyTable::ClassInfo::AddProperty(const MGStaticPropertyTable& table, const MGProperty& property,
                                                   std::string_view name, const MGPropertyUnits& units,
                                                   double minimum, double maximum, bool stored) {
    // Integer difference of the two addresses: both are members of one object.
    const auto offset = static_cast<std::intptr_t>(reinterpret_cast<std::uintptr_t>(&property) -
                                                   reinterpret_cast<std::uintptr_t>(&table));
    if (offset < std::numeric_limits<std::int32_t>::min() || offset > std::numeric_limits<std::int32_t>::max())
        throw std::invalid_argument("property is not a member beside its table");
    Append(PropertyInfo(name, units, minimum, maximum, stored, static_cast<std::int32_t>(offset)));
    if (stored) ++storedCount_;
}

const MGStaticPropertyTable::ClassInfo& MGStaticPropertyTable::ClassInfo::SharedEmpty() {
    static const ClassInfo info;
    return info;
}

// Static table

MGProperty& MGStaticPropertyTable::GetProperty(int index) const {
    const PropertyInfo* info = classInfo_->GetInfo(index);
    if (!info) return MGNullProperty;
    // The table is a member of its processor, so its address plus the
    // offset recorded for the class is the property member of this processor.
    auto* self = reinterpret_cast<unsigned char*>(const_cast<MGStaticPropertyTable*>(this));
    return *std::launder(reinterpret_cast<MGProperty*>(self + info->offset));
}

const MGPropertyInfo& MGStaticPropertyTable::GetInfo(int index) const {
    const PropertyInfo* info = classInfo_->GetInfo(index);
    return info ? *info : NullInfo();
}

MGStaticPropertyTable& MGStaticPropertyTable::SharedEmpty() {
    static MGStaticPropertyTable table;
    return table;
}
