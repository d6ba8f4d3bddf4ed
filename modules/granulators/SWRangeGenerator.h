#pragma once
// What the two granulators draw every grain value from: a range property (a low and a high
// end) and its own noise generator, so that one draw is uniform in [low, high).
//
// Every generator is seeded from the calendar second it was made in (MGNoise::TimeSeed), so
// the generators of one granulator start alike and a grain's values sit at the same relative
// place in their ranges.
//
// The SWGrainValue functions hold what a document can carry within the property's own range, so
// that the grain arithmetic never takes a duration or pitch at or below zero, an onset that would
// not advance or a read before the start of a sample. Each leaves every value of the property's
// own range as it is.
#include <cstdint>

#include "core/signal/MGNoise.h"
#include "core/signal/MGProperty.h"

namespace SWGrainValue {

// Within 0 .. 1: an amplitude, a pan, a quantize amount.
double Fraction(double v);
// Milliseconds within 5 .. 500, so that the sample counts of a grain always fit.
double Duration(double ms);
// Within 0.25 .. 4 (two octaves down and up): a rate that never stands still or runs backwards.
double Pitch(double ratio);
// Milliseconds within 0.5 .. 2000: every onset lies at least 22 samples after the last.
double InteronsetTime(double ms);
// Grains per second within 0.1 .. 2000.
double Density(double perSecond);
// The sustained share of a grain, within 0 .. 0.9, and the attack's share of the rest, within
// 0.05 .. 0.95.
double Shape(double share);
double Skew(double share);
// How many grains may sound at once: 1 .. 20.
std::int32_t MaxGrains(std::int32_t n);

}  // namespace SWGrainValue

class SWRangeGenerator {
public:
    SWRangeGenerator() : noise_(0.0, 1.0) {}
    // A generator of other fixed bounds (the bubble blower's onset draw).
    SWRangeGenerator(double offset, double scale) : noise_(offset, scale) {}

    // offset = low, scale = high - low.
    void Set(double low, double high) {
        noise_.offset = low;
        noise_.scale = high - low;
    }
    // Takes the property's change, if any, and sets the range through hold (the property's
    // guard, applied to both ends). True when it changed.
    template <class Hold>
    bool Follow(MGRangeProperty& range, Hold hold) {
        if (!range.TakeChanged()) return false;
        const MGRangeProperty::Range r = range.GetValue();
        Set(hold(r.low), hold(r.high));
        return true;
    }
    // A range within 0 .. 1.
    bool Follow(MGRangeProperty& range) { return Follow(range, SWGrainValue::Fraction); }

    double Draw() { return noise_.Next(); }
    // The draws from the first one again.
    void Restart() { noise_.Restart(); }

    double Offset() const { return noise_.offset; }
    double Scale() const { return noise_.scale; }
    double Mean() const { return noise_.offset + noise_.scale * 0.5; }
    double Highest() const { return noise_.offset + noise_.scale; }
    std::uint32_t Seed() const { return noise_.seed; }

private:
    MGNoise noise_;
};

// A grain's sustain, attack and decay in samples, from its length n in samples, its shape
// (the sustained fraction) and its skew (the attack's share of the rest). Each count is held
// within 0 .. kMaxSegment whatever a document's shape or skew.
struct SWGrainSegments {
    static constexpr std::int32_t kMaxSegment = 1 << 30;

    std::int32_t sustain;
    std::int32_t attack;
    std::int32_t decay;

    static SWGrainSegments Make(double n, double shape, double skew);
};
