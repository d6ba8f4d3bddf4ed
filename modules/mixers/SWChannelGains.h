#pragma once
// What the mono and stereo mixers of width N share: "MasterGain" and one gain per channel,
// Gain_0 .. Gain_{N-1}, in that table order.
#include <array>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWPropertyArray.h"

template <int N>
class SWChannelGains : public MGSignalProcessor {
public:
    static constexpr int kChannels = N;

    MGDoubleProperty masterGain{0.0};
    std::array<MGDoubleProperty, N> gains = SWPropertyArray<MGDoubleProperty, N>(0.0);
    MGStaticPropertyTable table;

    MGPropertyTable& GetPropertyTable() override {
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            const MGPropertyUnits& u = MGGainUnits::Instance();
            c.AddProperty(table, masterGain, "MasterGain", u, 0.0, 1.0, true);
            for (int i = 0; i < N; ++i) c.AddProperty(table, gains[size_t(i)], SWIndexedName("Gain_", i), u, 0.0, 1.0, true);
        });
        table.SetClassInfo(info);
        return table;
    }

protected:
    SWChannelGains(int inlets, int outlets) : MGSignalProcessor(nullptr, inlets, outlets) {}
};
