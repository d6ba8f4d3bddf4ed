/*
 * Builds one owned float property per parameter of a ClassInfo that must outlive the table, and
 * answers a bad index with a shared null object from GetProperty and GetInfo.
 */
#include "core/signal/MGDynamicPropertyTable.h"

MGDynamicPropertyTable::MGDynamicPropertyTable(const ClassInfo& info) : classInfo_(&info) {
    properties_.reserve(static_cast<std::size_t>(info.GetCount()));
    for (int i = 0; i < info.GetCount(); ++i) properties_.push_back(std::make_unique<MGFloatValueProperty>(0.0));
}

MGDoubleProperty* MGDynamicPropertyTable::GetParameter(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return properties_[static_cast<std::size_t>(index)].get();
}

MGProperty& MGDynamicPropertyTable::GetProperty(int index) const {
    MGDoubleProperty* p = GetParameter(index);
    // The cast gives both branches one base type, so a reference comes out.
    return p ? *p : static_cast<MGProperty&>(MGNullProperty);
}

const MGPropertyInfo& MGDynamicPropertyTable::GetInfo(int index) const {
    const PropertyInfo* info = classInfo_->GetInfo(index);
    return info ? *info : NullInfo();
}
