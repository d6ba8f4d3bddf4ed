#pragma once
// "Drums": five sample voices played from a 32-step pattern (two bars of sixteenths) on the
// tempo clock. A voice about to be retriggered fades out over the tick before; mutes take
// effect at bar starts; voices 0 and 1 can choke each other.
#include <array>
#include <cstdint>

#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWSampleFileSlot.h"

class SWDrums : public MGSignalProcessor {
public:
    static constexpr int kVoices = 5;
    static constexpr int kSteps = 32;
    static constexpr int64_t kTicksPerCycle = 192;

    struct Voice {
        double position = 0.0;  // in samples; the voice sounds while below end
        double increment = 1.0;
        const float* table = nullptr;
        unsigned start = 0;
        unsigned end = 0;

        bool IsSounding() const { return position < end; }
        void Stop() { position = end; }
    };

    SWDrums();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // Stops every voice.
    void Reset() override;
    // The voices stopped, their gains and fades and the mute latches as a new machine has them.
    void ClearMemory() override;

    const Voice& GetVoice(int i) const { return voices_[size_t(i)]; }
    float GetVoiceGain(int i) const { return gain_[size_t(i)]; }

    MGDoubleProperty volume{0.0};
    MGBoolProperty mute{false};
    MGBoolProperty gate0And1{false};
    std::array<MGCStringProperty, kVoices> file{MGCStringProperty{""}, MGCStringProperty{""}, MGCStringProperty{""},
                                                MGCStringProperty{""}, MGCStringProperty{""}};
    std::array<MGDoubleProperty, kVoices> voiceVolume{MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
                                                      MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
                                                      MGDoubleProperty{0.0}};
    // Bit k: a gate at step k (step 31 is the sign bit).
    std::array<MGIntProperty, kVoices> gates{MGIntProperty{0}, MGIntProperty{0}, MGIntProperty{0}, MGIntProperty{0},
                                             MGIntProperty{0}};
    std::array<MGBoolProperty, kVoices> voiceMute{MGBoolProperty{false}, MGBoolProperty{false},
                                                  MGBoolProperty{false}, MGBoolProperty{false},
                                                  MGBoolProperty{false}};
    MGStaticPropertyTable table;

private:
    bool HasGate(int voice, int64_t step) const {
        return (static_cast<uint32_t>(gates[size_t(voice)].GetValue()) >> step & 1u) != 0;
    }
    void HandleTick(int64_t tick, double samplesPerTick);
    void Render(unsigned from, unsigned to);

    std::array<SWSampleFileSlot, kVoices> samples_;
    std::array<Voice, kVoices> voices_;
    // Latched at bar starts.
    bool machineMuted_ = false;
    std::array<bool, kVoices> voiceMuted_{};
    std::array<float, kVoices> gain_{};
    std::array<float, kVoices> fade_{};  // taken from the gain every sample while not 0
};
