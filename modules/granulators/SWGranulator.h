#pragma once
// What the two granulators are made of alike: the grain ranges and settings they share, one
// range generator per grain value, twenty grains that move between a free stack and the
// sounding list, and the chain of onsets that starts them. Each granulator adds its source
// (the delay line, the wave file), its own onset law and its grain's envelope.
//
// A grain draws its values in one order: pan, skew, shape, amplitude, duration, pitch and its
// place in the source (delay or inskip). All generators made in one second share their seed,
// so a grain's values sit at the same relative place in their ranges.
#include <cstdint>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"
#include "core/signal/MGVoiceAllocator.h"
#include "modules/common/ValueGuards.h"
#include "modules/granulators/SWGrainPanLaw.h"
#include "modules/granulators/SWRangeGenerator.h"

template <class Grain>
class SWGranulator : public MGSignalProcessor {
public:
    static constexpr int kGrains = 20;

    // Every grain stops; the next onset falls on the next block's first sample.
    void Reset() override {
        allocator_.ReleaseAll();
        nextOnset_ = 0;
    }
    // Reset, and the draws from their first values again; each granulator adds its own.
    void ClearMemory() override {
        Reset();
        for (SWRangeGenerator* g : {&amplitudeGen_, &panningGen_, &pitchGen_, &positionGen_, &durationGen_,
                                    &shapeGen_, &skewGen_})
            g->Restart();
        MarkValuesChanged();
    }

    int GetActiveGrainCount() const { return allocator_.GetActiveCount(); }
    const Grain& GetActiveGrain(int i) const { return *allocator_.GetActive(i); }
    // Samples from the start of the next block to the next onset.
    std::int32_t GetNextOnset() const { return nextOnset_; }

    // The properties both granulators have; each one's table puts them in its own order.
    // Times in milliseconds.
    MGRangeProperty amplitude{1.0f, 1.0f};
    MGRangeProperty panning{0.0f, 1.0f};
    MGRangeProperty pitchScaler{1.0f, 1.0f};
    MGDoubleProperty quantizeAmount{0.0};
    MGIntProperty quantizeClocks{24};  // clock ticks of the grid; 0 none
    MGRangeProperty grainDuration{30.0f, 40.0f};
    MGRangeProperty attDecRatio{0.5f, 0.5f};  // the sustained share of a grain
    MGRangeProperty grainSkew{0.5f, 0.5f};    // the attack's share of the rest
    MGIntProperty maxGrains{20};

protected:
    // One grain's values, as drawn.
    struct Draw {
        double pan, skew, shape, amplitude, duration, pitch, position;
    };

    SWGranulator(int inlets, int outlets) : MGSignalProcessor(nullptr, inlets, outlets) {
        SWGrainPanLaw();  // built here, never on the audio thread
    }

    // The properties that close both tables, "QuantizeAmount" to "MaxGrains", in order.
    template <class ClassInfo, class Table>
    void AddClosingProperties(ClassInfo& c, Table& table) {
        const MGPropertyUnits& abstract = MGAbstractUnits::Instance();
        const MGPropertyUnits& ms = MGTimeMillisecondsUnits::Instance();
        c.AddProperty(table, quantizeAmount, "QuantizeAmount", MGFractionUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table, quantizeClocks, "QuantizeClocks", abstract, 0, 0, true);
        c.AddProperty(table, grainDuration, "GrainDuration", ms, 5.0, 500.0, true);
        c.AddProperty(table, attDecRatio, "AttDecRatio", abstract, 0.0, 0.9, true);
        c.AddProperty(table, grainSkew, "GrainSkew", abstract, 0.05, 0.95, true);
        c.AddProperty(table, maxGrains, "MaxGrains", abstract, 1, 20, true);
    }

    // Which ranges a block took a change of, for what a granulator derives from them.
    struct Followed {
        bool pitch, duration;
    };
    // Takes the changes of the shared ranges and of the grain's place in the source.
    // The place lies within 0 .. longestPosition milliseconds.
    Followed FollowRanges(MGRangeProperty& position, double longestPosition) {
        Followed f;
        amplitudeGen_.Follow(amplitude);
        panningGen_.Follow(panning);
        f.pitch = pitchGen_.Follow(pitchScaler, SWGrainValue::Pitch);
        positionGen_.Follow(position, [=](double ms) { return modguard::HoldWithin(ms, 0.0, longestPosition); });
        f.duration = durationGen_.Follow(grainDuration, SWGrainValue::Duration);
        shapeGen_.Follow(attDecRatio, SWGrainValue::Shape);
        skewGen_.Follow(grainSkew, SWGrainValue::Skew);
        return f;
    }

    Draw DrawGrain() {
        Draw d;
        d.pan = panningGen_.Draw();
        d.skew = skewGen_.Draw();
        d.shape = shapeGen_.Draw();
        d.amplitude = amplitudeGen_.Draw();
        d.duration = durationGen_.Draw();
        d.pitch = pitchGen_.Draw();
        d.position = positionGen_.Draw();
        return d;
    }

    // The sounding grains into the cleared outlets: render(grain) adds one block and tells
    // whether the grain still sounds.
    template <class Render>
    void RenderGrains(Render&& render) {
        OutletSignal(0).Fill(0.0f);
        OutletSignal(1).Fill(0.0f);
        allocator_.Walk(render);
    }

    // The onsets that fall into this block, from the pending one on. An onset w starts a
    // grain while fewer than "MaxGrains" sound (start(grain, w) sets it up and renders its
    // first block, telling whether it still sounds); every onset, started or skipped, moves
    // the chain on to next(w).
    template <class Start, class Next>
    void PlayOnsets(Start&& start, Next&& next) {
        std::int32_t w = nextOnset_;
        while (w < static_cast<std::int32_t>(MGBlockSize)) {
            const int sounding = allocator_.GetActiveCount();
            if (sounding < SWGrainValue::MaxGrains(maxGrains.GetValue()))
                if (!start(*allocator_.Allocate(), w)) allocator_.Release();
            w = next(w);
        }
        nextOnset_ = w - static_cast<std::int32_t>(MGBlockSize);
    }

    SWRangeGenerator amplitudeGen_, panningGen_, pitchGen_, positionGen_, durationGen_, shapeGen_, skewGen_;
    std::int32_t nextOnset_ = 0;

private:
    Grain grains_[kGrains];
    MGVoiceAllocator<Grain> allocator_{grains_, kGrains};
};
