#include "modules/loopplayer/SWLoopPlayer.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGOpt.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWTickWalker.h"

SWLoopPlayer::SWLoopPlayer() : MGSignalProcessor(nullptr, 0, 2) {}

MGPropertyTable& SWLoopPlayer::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, file, "File", u, 0, 0, true);
        c.AddProperty(table, barCount, "BarCount", u, 0, 0, true);
        c.AddProperty(table, stretch, "Stretch", u, 0, 0, true);
        c.AddProperty(table, phase, "Phase", u, 0, 0, true);
        c.AddProperty(table, mute, "Mute", u, 0, 0, true);
    });
    table.SetClassInfo(info);
    return table;
}

int SWLoopPlayer::GetBars() const { return std::max(barCount.GetValue(), 1); }

double SWLoopPlayer::WrapIntoLoop(double h, double length) {
    // A few whole loops are taken off one at a time; a document's huge Phase goes by fmod.
    for (int i = 0; h >= length; ++i) {
        if (i == 4) {
            h = std::fmod(h, length);
            break;
        }
        h -= length;
    }
    for (int i = 0; h < 0.0; ++i) {
        if (i == 4) {
            h = std::fmod(h, length) + length;
            break;
        }
        h += length;
    }
    return h >= 0.0 && h < length ? h : 0.0;
}

void SWLoopPlayer::Silence(unsigned from) {
    std::fill(OutletSignal(0).Data() + from, OutletSignal(0).Data() + MGBlockSize, 0.0f);
    std::fill(OutletSignal(1).Data() + from, OutletSignal(1).Data() + MGBlockSize, 0.0f);
}

void SWLoopPlayer::ClearMemory() {
    playing_ = true;
    MarkValuesChanged();
}

void SWLoopPlayer::Process() {
    sample_.Update();
    const SWTickWalker clock(GetContext());
    if (!clock.IsUsable()) {
        Silence(0);
        return;
    }
    const int64_t t = clock.FirstTick();
    const double e = clock.FirstOffset();
    const double spt = clock.GetSamplesPerTick();
    // The switch waits for a block that holds a bar start, and then acts on the whole block.
    if (mute.IsChanged() && e < MGBlockSize && SWTickWalker::Modulo(t, SWTickWalker::kTicksPerBar) == 0) {
        mute.TakeChanged();
        playing_ = !mute.GetValue();
    }
    const SWPcmSample* s = sample_.CurrentAs<SWPcmSample>();
    if (!s || !clock.IsRunning() || !playing_) {
        Silence(0);
        return;
    }

    // Phase reads ahead in the file: with Phase 4 the bar start plays the file's second beat,
    // so the file sounds a beat early, and a negative Phase makes it late. The direction is
    // meant; turning it round would shift every loop saved with a Phase.
    const int64_t loopTicks = SWTickWalker::kTicksPerBar * GetBars();
    const double length = spt * static_cast<double>(loopTicks);
    const double h = WrapIntoLoop(static_cast<double>(SWTickWalker::Modulo(t, loopTicks)) * spt - e +
                                      phase.GetValue() * spt * SWTickWalker::kTicksPerStep,
                                  length);
    const double frames = s->frames;
    increment_ = stretch.GetValue() ? frames / length : s->rateRatio;
    readPosition_ = startPosition_ = h * increment_;

    float* left = OutletSignal(0).Data();
    float* right = OutletSignal(1).Data();
    const std::int16_t* d = s->samples.data();
    const std::int32_t last = static_cast<std::int32_t>(s->frames) - 1;
    unsigned n = 0;
    if (s->IsStereo()) {
        for (; n < MGBlockSize && readPosition_ < frames; ++n) {
            // A position just below the end can round up to it as a float.
            const std::int32_t u = std::min(MGTruncate(static_cast<float>(readPosition_)), last);
            const double f = readPosition_ - u;
            readPosition_ += increment_;
            const std::int16_t* a = d + 2 * u;
            left[n] = static_cast<float>((a[0] + (a[2] - a[0]) * f) / 32768.0);
            right[n] = static_cast<float>((a[1] + (a[3] - a[1]) * f) / 32768.0);
        }
    } else {
        for (; n < MGBlockSize && readPosition_ < frames; ++n) {
            const std::int32_t u = std::min(MGTruncate(static_cast<float>(readPosition_)), last);
            const double f = readPosition_ - u;
            readPosition_ += increment_;
            left[n] = right[n] = static_cast<float>((d[u] + (d[u + 1] - d[u]) * f) / 32768.0);
        }
    }
    Silence(n);
}
