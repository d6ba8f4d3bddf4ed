#pragma once
// A processor-like class laid out the way module processors are: a
// polymorphic base, property members around the table member, a family of
// properties in an array, one property left out of the texts.
#include <sstream>
#include <string>

#include "core/signal/MGPropertyTable.h"

struct FakePipe {
    virtual ~FakePipe() = default;
    int inlets = 2;
};

class FakeProcessor : public FakePipe {
public:
    MGDoubleProperty gain{0.5};
    MGIntProperty mode{1};
    MGStaticPropertyTable table;
    MGBoolProperty enabled{true};
    MGCStringProperty file{"a b"};
    MGRangeProperty span{0.25f, 0.75f};
    MGDoubleProperty amps[2]{MGDoubleProperty(0.0), MGDoubleProperty(1.0)};
    MGDoubleProperty hidden{3.0};

    MGPropertyTable& GetPropertyTable() {
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, mode, "Mode", MGAbstractUnits::Instance(), 0, 3, true);
            c.AddProperty(table, enabled, "Enabled", MGAbstractUnits::Instance(), 0, 1, true);
            c.AddProperty(table, file, "File", MGAbstractUnits::Instance(), 0, 0, true);
            c.AddProperty(table, span, "Span", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            for (int i = 0; i < 2; ++i)
                c.AddProperty(table, amps[i], "Amp_" + std::to_string(i), MGVolumeUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, hidden, "Hidden", MGAbstractUnits::Instance(), 0.0, 10.0, false);
        });
        table.SetClassInfo(info);
        return table;
    }

    // Every property's changed bit taken, as after a processed block.
    void TakeAllChanges() {
        MGPropertyTable& t = GetPropertyTable();
        for (int i = 0; i < t.GetCount(); ++i) t.GetProperty(i).ClearChanged();
    }
};

inline const char* const kFakeText = "{ 0.5, 1, 1, \"a b\", 0.25 0.75, 0, 1 }";

template <typename T>
std::string TextOf(const T& tableOrPreset) {
    std::ostringstream os;
    os << tableOrPreset;
    return os.str();
}
