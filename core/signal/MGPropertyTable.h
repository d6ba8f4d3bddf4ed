#pragma once
// Property tables: the ordered, named list of a processor's properties, and
// the braces text "{ v, v }" of its stored ones, which documents, presets and
// the clipboard carry. Tables are used on the user-interface thread; the audio
// thread reaches properties only through the processor's own members.
#include <cstdint>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"

// The static description of one property.
class MGPropertyInfo {
public:
    MGPropertyInfo(std::string_view name, const MGPropertyUnits& units, double minimum, double maximum,
                   bool stored)
        : name(name), units(&units), minimum(minimum), maximum(maximum), stored(stored) {}
    virtual ~MGPropertyInfo() = default;

    std::string name;
    const MGPropertyUnits* units;  // shared, never null
    double minimum;
    double maximum;
    bool stored;  // part of the table text and of presets
};

class MGPropertyTable {
public:
    virtual ~MGPropertyTable() = default;

    // A table is a view onto properties that live elsewhere (in its processor),
    // so even a const table hands out writable properties. An index out of
    // range or an unknown name gives MGNullProperty, never nothing.
    virtual MGProperty& GetProperty(int index) const = 0;
    MGProperty& FindProperty(std::string_view name) const { return GetProperty(IndexOf(name)); }
    virtual int GetCount() const = 0;
    virtual int GetStoredCount() const { return GetCount(); }
    virtual int IndexOf(std::string_view name) const = 0;  // -1 when unknown
    // An index out of range gives a description without name, not stored,
    // with minimum and maximum 0.
    virtual const MGPropertyInfo& GetInfo(int index) const = 0;

    // The table text: "{ ", the stored values joined by ", ", " }".
    // Reading matches values by position: fewer values leave the rest as they
    // are, extra values are skipped, a comma before "}" is accepted. Every
    // value read sets its property and the property's changed bit. A malformed
    // text puts the stream into its bad or failed state; the values read
    // before the fault are kept, a malformed value itself changes nothing.
    virtual std::istream& Read(std::istream& is);
    virtual std::ostream& Write(std::ostream& os) const;

    // Indices of the stored properties, in table order.
    std::vector<int> StoredIndices() const;

protected:
    static const MGPropertyInfo& NullInfo();
};

std::istream& operator>>(std::istream& is, MGPropertyTable& table);
std::ostream& operator<<(std::ostream& os, const MGPropertyTable& table);

// The descriptions of a class's properties in index order, with an exact,
// case-sensitive name lookup: the common part of the static and dynamic
// class infos.
template <typename Info>
class MGPropertyInfoList {
public:
    using InfoType = Info;
    MGPropertyInfoList() = default;
    MGPropertyInfoList(const MGPropertyInfoList&) = delete;
    MGPropertyInfoList& operator=(const MGPropertyInfoList&) = delete;

    int GetCount() const { return static_cast<int>(infos_.size()); }
    // nullptr out of range.
    const Info* GetInfo(int index) const {
        return index >= 0 && index < GetCount() ? &infos_[static_cast<std::size_t>(index)] : nullptr;
    }
    // -1 when unknown.
    int IndexOf(std::string_view name) const {
        const auto it = names_.find(name);
        return it == names_.end() ? -1 : it->second;
    }

protected:
    // The index is the number of infos before it; a name added twice keeps
    // its first index for lookups.
    void Append(Info info) {
        names_.emplace(info.name, GetCount());
        infos_.push_back(std::move(info));
    }

private:
    std::vector<Info> infos_;
    std::map<std::string, int, std::less<>> names_;
};

// The table of a module processor: a member of the processor that finds the
// properties at fixed byte offsets from its own address, described once per
// class by a ClassInfo. A processor's GetPropertyTable reads:
//
//   MGPropertyTable& SWTestSignalGenerator::GetPropertyTable() {
//       static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
//           c.AddProperty(table, amplitude, "Amplitude", MGGainUnits::Instance(), 0.0, 1.0, true);
//           c.AddProperty(table, frequency, "Frequency", MGFrequencyUnits::Instance(), 10.0, 20000.0, true);
//       });
//       table.SetClassInfo(info);
//       return table;
//   }
//
// The function-local static builds the ClassInfo exactly once, even when two
// threads ask at the same time. The table and its properties must be members
// of the same object.
class MGStaticPropertyTable : public MGPropertyTable {
public:
    class PropertyInfo : public MGPropertyInfo {
    public:
        PropertyInfo(std::string_view name, const MGPropertyUnits& units, double minimum, double maximum, bool stored,
                     std::int32_t offset)
            : MGPropertyInfo(name, units, minimum, maximum, stored), offset(offset) {}
        std::int32_t offset;  // from the table member to the property member, in bytes
    };

    class ClassInfo : public MGPropertyInfoList<PropertyInfo> {
    public:
        using PropertyInfo = MGPropertyInfoList::InfoType;
        // Built with no properties.
        ClassInfo() = default;
        // Built by build(*this), which adds the properties in table order.
        explicit ClassInfo(const std::function<void(ClassInfo&)>& build) { build(*this); }

        // Appends a property; its index is the number added before it.
        void AddProperty(const MGStaticPropertyTable& table, const MGProperty& property, std::string_view name,
                         const MGPropertyUnits& units, double minimum, double maximum, bool stored);
        int GetStoredCount() const { return storedCount_; }

        // The ClassInfo of processors without properties.
        static const ClassInfo& SharedEmpty();

    private:
        int storedCount_ = 0;
    };

    // Points at the shared empty ClassInfo until SetClassInfo.
    MGStaticPropertyTable() : classInfo_(&ClassInfo::SharedEmpty()) {}
    void SetClassInfo(const ClassInfo& info) { classInfo_ = &info; }

    MGProperty& GetProperty(int index) const override;
    int GetCount() const override { return classInfo_->GetCount(); }
    int GetStoredCount() const override { return classInfo_->GetStoredCount(); }
    int IndexOf(std::string_view name) const override { return classInfo_->IndexOf(name); }
    const MGPropertyInfo& GetInfo(int index) const override;

    // The table of processors without properties; its text is "{  }".
    static MGStaticPropertyTable& SharedEmpty();

private:
    const ClassInfo* classInfo_;
};
