/*
 * Plays the pattern block by block: Process takes over newly loaded samples, clears the outlet,
 * then alternates Render and HandleTick so that a tick's changes land on its own sample.
 * HandleTick makes no sound; it sets positions, gains and fades from the pattern. Render turns
 * that state into output and moves it on. The two share voices_, gain_ and fade_, all indexed by
 * voice.
 */
#include "modules/drums/SWDrums.h"

#include <algorithm>
#include <cstdio>

#include "core/signal/MGOpt.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWTickWalker.h"
#include "modules/drums/SWDrumSample.h"
#include "modules/common/ValueGuards.h"

SWDrums::SWDrums()
    : MGSignalProcessor(nullptr, 0, 1),
      samples_{{{file[0], SWDrumSample::Load},
                {file[1], SWDrumSample::Load},
                {file[2], SWDrumSample::Load},
                {file[3], SWDrumSample::Load},
                {file[4], SWDrumSample::Load}}} {
    Reset();
}

MGPropertyTable& SWDrums::GetPropertyTable() {
    // The static is initialised once, on the first call for the class, while SetClassInfo below
    // runs for every call. Properties are grouped by kind and then by voice: File_0 to File_4,
    // then Volume_0 and so on.
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& abstract = MGAbstractUnits::Instance();
        const MGPropertyUnits& gainUnits = MGGainUnits::Instance();
        c.AddProperty(table, volume, "Volume", gainUnits, 0.0, 1.0, true);
        c.AddProperty(table, mute, "Mute", abstract, 0, 0, true);
        c.AddProperty(table, gate0And1, "Gate0And1", abstract, 0, 0, true);
        char name[16];
        for (int i = 0; i < kVoices; ++i) {
            std::snprintf(name, sizeof name, "File_%d", i);
            c.AddProperty(table, file[size_t(i)], name, abstract, 0, 0, true);
        }
        for (int i = 0; i < kVoices; ++i) {
            std::snprintf(name, sizeof name, "Volume_%d", i);
            c.AddProperty(table, voiceVolume[size_t(i)], name, gainUnits, 0.0, 1.0, true);
        }
        for (int i = 0; i < kVoices; ++i) {
            std::snprintf(name, sizeof name, "Gates_%d", i);
            c.AddProperty(table, gates[size_t(i)], name, abstract, 0, 0, true);
        }
        for (int i = 0; i < kVoices; ++i) {
            std::snprintf(name, sizeof name, "Mutes_%d", i);
            c.AddProperty(table, voiceMute[size_t(i)], name, abstract, 0, 0, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

void SWDrums::Reset() {
    for (Voice& v : voices_) v.Stop();
}

void SWDrums::ClearMemory() {
    Reset();
    machineMuted_ = false;
    voiceMuted_ = {};
    gain_ = {};
    fade_ = {};
    // The machine's mute latch follows only a changed value, so marking the values makes it be
    // read again after the reset above.
    MarkValuesChanged();
}

void SWDrums::Process() {
    for (int i = 0; i < kVoices; ++i) {
        if (!samples_[size_t(i)].Update()) continue;
        const auto* s = samples_[size_t(i)].CurrentAs<SWDrumSample>();
        Voice& v = voices_[size_t(i)];
        v.table = s ? s->table.Points() : nullptr;
        // The entries really made: a short or low-rate file plays whole and no further.
        v.end = s ? s->filled : v.start;
        if (v.end < v.start) v.end = v.start;
        // Must come after the new end is set, because Stop copies it into the position. Otherwise
        // a voice in mid-play would go on from its old position in the new sample.
        v.Stop();
    }
    OutletSignal(0).Fill(0.0f);

    SWTickWalker ticks(GetContext());
    if (!ticks.IsRunning()) return;  // silent; the voices hold their places
    unsigned done = 0;
    int64_t tick;
    unsigned at;
    // Sound up to a tick is rendered with the old state before the tick changes it. With ticks at
    // samples 10 and 40 the spans are 0 to 10, 10 to 40 and 40 to the block's end.
    while (ticks.Next(tick, at)) {
        Render(done, at);
        done = at;
        HandleTick(tick, ticks.GetSamplesPerTick());
    }
    Render(done, MGBlockSize);
}

void SWDrums::HandleTick(int64_t tick, double samplesPerTick) {
    // 192 ticks over 32 steps make six ticks a step, so place 13 is step 2, sub 1.
    const int64_t place = SWTickWalker::Modulo(tick, kTicksPerCycle);
    const int64_t step = place / SWTickWalker::kTicksPerStep;
    const int64_t sub = place % SWTickWalker::kTicksPerStep;

    // Holds for every tick of steps 0 and 16, so a mute changed during one of these steps is still
    // taken. It runs before the gates, so a mute already set silences the bar's first beat.
    if (step == 0 || step == kSteps / 2) {
        if (mute.TakeChanged()) machineMuted_ = mute.GetValue();
        for (int i = 0; i < kVoices; ++i) voiceMuted_[size_t(i)] = voiceMute[size_t(i)].GetValue();
    }
    // Comes after the latch, or the machine could never be unmuted. Voices already sounding play
    // on to their ends; only new triggers and fades are held back.
    if (machineMuted_) return;

    if (sub == 0) {
        // Voice 1 goes before voice 0, so when both have a gate on one step and the choke is on,
        // voice 0 stops voice 1 and is the one heard.
        static constexpr int kOrder[kVoices] = {1, 0, 2, 3, 4};
        for (const int i : kOrder) {
            if (!HasGate(i, step)) continue;
            Voice& v = voices_[size_t(i)];
            // A muted voice is cut at its gate and skips the choke below, so it does not silence
            // its partner.
            if (voiceMuted_[size_t(i)]) {
                v.Stop();
                continue;
            }
            v.position = v.start;
            // The gain is fixed at the trigger, so a volume moved later is heard from the next
            // gate. A voice at 1.0 under a master of 0.5 gets 0.375.
            gain_[size_t(i)] = static_cast<float>(modguard::HoldWithin(voiceVolume[size_t(i)].GetValue(), 0.0, 1.0) *
                                                  modguard::HoldWithin(volume.GetValue(), 0.0, 1.0) * 0.75);
            fade_[size_t(i)] = 0.0f;
            if (i <= 1 && gate0And1.GetValue()) voices_[size_t(1 - i)].Stop();
        }
    } else if (sub == SWTickWalker::kTicksPerStep - 1) {
        // The last step looks ahead to step 0, so the fade also works across the pattern's wrap.
        const int64_t next = step == kSteps - 1 ? 0 : step + 1;
        const bool choke = gate0And1.GetValue();
        for (int i = 0; i < kVoices; ++i) {
            if (!HasGate(i, next) || voiceMuted_[size_t(i)]) continue;
            // Spreads the present gain over one tick: 0.75 over 1000 samples takes off 0.00075 a
            // sample, reaching silence about when the gate comes.
            fade_[size_t(i)] = static_cast<float>(gain_[size_t(i)] / samplesPerTick);
            if (i <= 1 && choke) {
                const size_t other = size_t(1 - i);
                fade_[other] = static_cast<float>(gain_[other] / samplesPerTick);
            }
        }
    }
}

void SWDrums::Render(unsigned from, unsigned to) {
    float* out = OutletSignal(0).Data();
    for (int i = 0; i < kVoices; ++i) {
        Voice& v = voices_[size_t(i)];
        if (!v.IsSounding()) continue;
        float& gain = gain_[size_t(i)];
        float& fade = fade_[size_t(i)];
        // Fades are started only in HandleTick, between spans, so a fade of 0 here stays 0 for the
        // whole span.
        if (fade == 0.0f && v.increment == 1.0) {
            // Whole positions read the table's points exactly: a plain, vectorisable sum.
            const double left = v.end - v.position;
            // Limits the sum to what remains of the sample: at position 44090 of 44100 a longer
            // span adds 10 samples, and the position then equals end, which stops the voice.
            const unsigned count = static_cast<unsigned>(std::min<double>(to - from, left));
            const float* src = v.table + static_cast<size_t>(v.position);
            const float g = gain;
            for (unsigned k = 0; k < count; ++k) out[from + k] += src[k] * g;
            v.position += count;
            continue;
        }
        for (unsigned n = from; n < to; ++n) {
            float value = 0.0f;
            // Past the end the value stays 0, but the loop runs on so that a fade still lowers the
            // gain.
            if (v.position < v.end) {
                value = MGInterpLookup(v.table, static_cast<float>(v.position));
                v.position += v.increment;
            }
            out[n] += value * gain;
            if (fade != 0.0f) {
                gain -= fade;
                // A fade whose retrigger never came (a mute latched, a gate cleared) ends the
                // voice at silence instead of playing on inverted.
                if (gain <= 0.0f) {
                    gain = 0.0f;
                    fade = 0.0f;
                    v.Stop();
                    break;
                }
            }
        }
    }
}
