#pragma once
// "Bassline": a monophonic bass synthesiser with its own 16-step sequencer on the tempo
// clock. A saw or square table (or the inlet) runs through a resonant state-variable low-pass
// whose cutoff falls from a peak to a base after each new note, a linear attack and release,
// accent, a slow LFO on the sweep depth, a cubic soft clipper and a smoothed volume. A tied
// step holds its note into the next, which then glides to its pitch.
#include <cstdint>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGNoise.h"
#include "core/signal/MGOscillator.h"
#include "core/signal/MGSmoothedGain.h"

class SWBassline : public MGSignalProcessor {
public:
    static constexpr int kSteps = 16;
    // The contours fall over 4.2 seconds' worth of blocks.
    static constexpr int kContourLength = static_cast<int>(MGSampleRate / MGBlockSize * 4.2);

    // An exponential fall from top to bottom over length steps, then bottom.
    struct Contour {
        float top = 0.0f;
        float bottom = 0.0f;
        float multiplier = 0.0f;
        float scale = 0.0f;
        float ratio = 0.0f;
        float value = 1.0f;
        int length = kContourLength;
        int counter = kContourLength;  // at its end until a note restarts it

        void Restart() {
            value = 1.0f;
            counter = 0;
        }
        float Step() {
            if (counter >= length) return bottom;
            const float y = top + (1.0f - value) * scale;
            value *= multiplier;
            ++counter;
            return y;
        }
    };

    struct Envelope {
        int attack = 30;    // samples
        int release = 700;  // samples
        int counter = 0;
        double level = 0.0;
        double rate = -1.0;  // above 0 while a note is held

        bool IsHeld() const { return rate > 0.0; }
    };

    SWBassline();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // The envelope goes idle, so the next gated step starts a fresh note; pitch, contours,
    // filter and the mute latch stay.
    void Reset() override;
    // Everything a note, the sweep, the filter and the mute latch left, as a new bass line has it.
    void ClearMemory() override;

    // The bend of the overdrive.
    static float SoftClip(float sample, float drive);
    // The frequency of a key (69 = 440 Hz).
    static double KeyFrequency(int key);
    // Note of a step (0..15): the signed byte, as the patterns store it.
    int NoteOfStep(int step) const;

    const Envelope& GetEnvelope() const { return envelope_; }
    const Contour& GetCutoffContour() const { return cutoffContour_; }
    double GetGlidingFrequency() const { return glideFrequency_; }
    double GetNoteFrequency() const { return noteFrequency_; }

    MGDoubleProperty volume{0.0};
    MGBoolProperty mute{false};
    MGIntProperty waveform{0};
    MGDoubleProperty cutoffFreq{0.5};
    MGDoubleProperty resonance{0.0};
    MGDoubleProperty envMod{0.5};
    MGDoubleProperty decay{0.5};
    MGDoubleProperty accent{0.0};
    MGDoubleProperty overdrive{0.0};
    MGDoubleProperty lfoRate{0.0};
    MGDoubleProperty lfoDepth{0.0};
    MGIntProperty gates{0xffff};
    MGIntProperty accents{0};
    MGIntProperty ties{0};
    MG8CharsProperty notes0{std::int8_t{36}};
    MG8CharsProperty notes1{std::int8_t{36}};
    MGStaticPropertyTable table;

private:
    static bool Bit(const MGIntProperty& mask, int64_t step) {
        return (static_cast<uint32_t>(mask.GetValue()) >> step & 1u) != 0;
    }
    void HandleTick(int64_t tick, bool running);
    void ReleaseHeldNote();
    void Render(unsigned from, unsigned to);

    Contour cutoffContour_;
    Contour levelContour_;
    Envelope envelope_;
    bool muted_ = false;
    double glideFrequency_ = 100.0;
    double noteFrequency_ = 100.0;
    double glideA_;
    double glideB_;
    double accentAmount_ = 0.0;
    MGOscillator tone_;
    // Filter.
    double f_ = 0.0;
    double q_ = 1.0;
    double band_ = 0.0;
    double low_ = 0.0;
    MGOscillator lfo_;
    MGNoise noise_{-3.0517578125e-8, 6.103515625e-8};
    MGSmoothedGain volumeGain_;
    // This block's cutoff base and peak (Hz).
    double base_ = 0.0;
    double peak_ = 0.0;
};
