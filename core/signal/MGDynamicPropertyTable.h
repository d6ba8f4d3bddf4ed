#pragma once
// A property table made at run time: one double property (0..1, abstract
// units, stored) per named parameter, for processors whose parameters are
// known only once they exist (hosted plug-ins). Every instance of one type
// shares one ClassInfo, built when the first instance is made. The values
// are the plug-in's floats, written as such (MGFloatValueProperty).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/signal/MGFloatValueProperty.h"
#include "core/signal/MGPropertyTable.h"

class MGDynamicPropertyTable : public MGPropertyTable {
public:
    // A parameter: abstract units, 0..1, stored.
    class PropertyInfo : public MGPropertyInfo {
    public:
        explicit PropertyInfo(std::string_view name)
            : MGPropertyInfo(name, MGAbstractUnits::Instance(), 0.0, 1.0, true) {}
    };

    class ClassInfo : public MGPropertyInfoList<PropertyInfo> {
    public:
        using PropertyInfo = MGPropertyInfoList::InfoType;
        bool IsBuilt() const { return built_; }
        // Appends a parameter; its index is the number added before it.
        void AddProperty(std::string_view name) { Append(PropertyInfo(name)); }
        void MarkBuilt() { built_ = true; }

    private:
        bool built_ = false;
    };

    // One property per parameter of info, each 0.0 with its changed bit set.
    explicit MGDynamicPropertyTable(const ClassInfo& info);

    MGProperty& GetProperty(int index) const override;
    int GetCount() const override { return static_cast<int>(properties_.size()); }
    int IndexOf(std::string_view name) const override { return classInfo_->IndexOf(name); }
    const MGPropertyInfo& GetInfo(int index) const override;

    // The parameter's property; nullptr out of range.
    MGDoubleProperty* GetParameter(int index) const;

private:
    const ClassInfo* classInfo_;
    std::vector<std::unique_ptr<MGFloatValueProperty>> properties_;
};
