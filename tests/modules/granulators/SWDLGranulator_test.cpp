// The delay-line granulator as sound: its input rendered offline block by block, the grains
// checked against what the delay line holds, where and when the rules say they start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>
#include <vector>

#include "core/signal/MGPropertyUnits.h"
#include "core/signal/MGWetDryMix.h"
#include "modules/granulators/SWDLGranulator.h"
#include "modules/granulators/SWGrainPanLaw.h"
#include "platform/sync/AudioThread.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/granulators/GranulatorTestKit.h"

using namespace grantest;

namespace {

// A granulator fed the two tones, into a recorder, on its own signal context.
struct Rig {
    SWDLGranulator dl;
    testkit::Rig<SWDLGranulator> rig{dl};

    Rig() { rig.Feed(0, Tones); }

    void Set(const std::string& name, const std::string& text) { rig.Set(name, text); }
    const std::vector<float>& Left() const { return rig.Out(0); }
    const std::vector<float>& Right() const { return rig.Out(1); }
    float Line(long i) const {
        const long n = dl.GetDelayLine().GetLength();
        return dl.GetDelayLine().Data()[((i % n) + n) % n];
    }
};

// Onsets every `step` samples over the first `samples`.
std::vector<long> Every(long step, long samples) {
    std::vector<long> v;
    for (long t = 0; t < samples; t += step) v.push_back(t);
    return v;
}

// A grain reads on from the start of the block before its onset's block.
long LineStart(const Planned& g) { return (g.onsetBlock - 1) * long(MGBlockSize); }

// The linear envelope: up to the peak over the attack, held, down to 0 over the decay.
std::vector<double> Envelope(int attack, int sustain, int decay, double peak) {
    std::vector<double> e;
    for (int k = 1; k <= attack; ++k) e.push_back(peak * k / attack);
    e.insert(e.end(), size_t(sustain), peak);
    for (int k = 1; k <= decay; ++k) e.push_back(peak * (1.0 - double(k) / decay));
    return e;
}

// Both outlets against the planned grains over what the line holds, mixed with the input.
void ExpectGrains(const Rig& r, const std::vector<Planned>& grains, const std::vector<double>& env, double ratio,
                  const MGWetDryMix& mix) {
    std::vector<float> in(size_t(r.rig.Played(0)));
    for (size_t t = 0; t < in.size(); ++t) in[t] = float(Tones(long(t)));
    ASSERT_EQ(r.Left().size(), in.size());
    std::vector<double> wet(in.size(), 0.0);
    for (const Planned& g : grains)
        for (size_t j = 0; j < env.size() && g.start + long(j) < long(wet.size()); ++j)
            wet[size_t(g.start) + j] += env[j] * r.Line(LineStart(g) + long(j));
    for (size_t t = 0; t < in.size(); ++t) {
        ASSERT_NEAR(r.Left()[t], wet[t] * mix.wet + in[t] * mix.dry, 2e-6) << "sample " << t;
        ASSERT_NEAR(r.Right()[t], wet[t] * ratio * mix.wet + in[t] * mix.dry, 2e-6) << "sample " << t;
    }
}

MGWetDryMix Mix(double m) {
    MGWetDryMix mix;
    mix.SetMix(m);
    return mix;
}

// Every grain's reads in the coming block stay behind the write head: sample i of the block
// reads delay x rate - i x rate samples behind it.
void ExpectBehindTheHead(const SWDLGranulator& dl, const std::string& what) {
    for (int i = 0; i < dl.GetActiveGrainCount(); ++i) {
        const SWDLGrain& g = dl.GetActiveGrain(i);
        if (g.startOffset >= int(MGBlockSize)) continue;
        const long left = g.startOffset + g.attack + g.sustain + g.decay;
        const double lastRead = g.rate * double(std::min<long>(MGBlockSize - 1, left - 1));
        ASSERT_GE(g.delay * MGSampleRate, lastRead - 1e-6) << what << ", rate " << g.rate;
    }
}

}  // namespace

TEST(DLGranulator, PropertiesInTableOrder) {
    SWDLGranulator dl;
    MGPropertyTable& t = dl.GetPropertyTable();
    const char* names[] = {"InputGain",     "Amplitude",      "Panning",        "DelayTime",      "Freeze",
                           "Feedback",      "WetDryMix",      "PitchScaler",    "InteronsetTime", "QuantizeAmount",
                           "QuantizeClocks", "GrainDuration", "AttDecRatio",    "GrainSkew",      "MaxGrains"};
    ASSERT_EQ(t.GetCount(), 15);
    for (int i = 0; i < 15; ++i) EXPECT_EQ(t.GetInfo(i).name, names[i]);
    EXPECT_FALSE(t.GetInfo(4).stored) << "Freeze is not stored";
    EXPECT_EQ(t.GetInfo(7).units, &MGTranspositionUnits::Instance());
    EXPECT_EQ(t.GetInfo(8).minimum, 0.5);
    EXPECT_EQ(t.GetInfo(8).maximum, 2000.0);
    EXPECT_EQ(t.GetInfo(14).maximum, 20.0);
    std::ostringstream os;
    dl.WriteProperties(os);
    EXPECT_EQ(os.str(), "{ 1, 1 1, 0 1, 0 0, 0, 1, 1 1, 20 25, 0, 24, 30 40, 0.5 0.5, 0.5 0.5, 20 }");
    EXPECT_EQ(dl.GetInletCount(), 1);
    EXPECT_EQ(dl.GetOutletCount(), 2);
    EXPECT_EQ(dl.GetDelayLine().GetLength(), 485376) << "11 s in whole blocks, plus two";
}

// Ranges without width: a grain of 10 ms every 10 ms, each replaying the line from the block
// before its onset's, under a linear envelope whose peak is level x pan law.
TEST(DLGranulator, DegenerateRangesPlaceEveryGrainExactly) {
    Rig r;
    r.Set("Amplitude", "0.4 0.4");
    r.Set("Panning", "0.25 0.25");
    r.Set("InteronsetTime", "10 10");
    r.Set("GrainDuration", "10 10");
    r.Set("WetDryMix", "0.5");
    r.rig.Render(40);

    // 441 samples: sustain 220, attack 110, decay 111. The mean overlap is 1, so the level is
    // the amplitude x (2 - shape) = 0.4 x 1.5.
    const MGTableLookup& law = SWGrainPanLaw();
    const double left = law.Lookup(0.25);
    const std::vector<double> env = Envelope(110, 220, 111, 0.6 * left);
    ASSERT_EQ(env.size(), 441u);
    const std::vector<Planned> grains = Plan(Every(441, 40 * 256), 441, 20, Unquantised);
    EXPECT_EQ(grains[3].start, 1323);
    EXPECT_EQ(LineStart(grains[3]), 1024);
    ExpectGrains(r, grains, env, law.Lookup(0.75) / left, Mix(0.5));
    EXPECT_GT(testkit::Peak(r.Left(), 3000), 0.05f) << "the grains are heard";
}

// One grain at a time from onsets every 5 ms: the onsets met while a grain sounds are skipped,
// but the chain of onsets goes on as if they were not.
TEST(DLGranulator, SkippedOnsetsStillAdvanceTheChain) {
    Rig one, all;
    for (Rig* r : {&one, &all}) {
        r->Set("InteronsetTime", "5 5");
        r->Set("GrainDuration", "10 10");
        r->Set("Panning", "0.5 0.5");
    }
    one.Set("MaxGrains", "1");
    for (int b = 0; b < 30; ++b) {
        one.rig.Render(1);
        all.rig.Render(1);
        ASSERT_LE(one.dl.GetActiveGrainCount(), 1);
        ASSERT_EQ(one.dl.GetNextOnset(), all.dl.GetNextOnset()) << "block " << b;
    }
    EXPECT_EQ(all.dl.GetActiveGrainCount(), 2) << "10 ms grains every 5 ms";

    // Onsets every 220 samples; the level falls by the root of the mean overlap (441 / 220.5).
    const MGTableLookup& law = SWGrainPanLaw();
    const double level = 1.5 / std::sqrt(2.0) * law.Lookup(0.5);
    const std::vector<Planned> grains = Plan(Every(220, 30 * 256), 441, 1, Unquantised);
    EXPECT_EQ(grains[1].start, 440) << "the onset at 220 is skipped";
    EXPECT_EQ(grains[2].start, 880);
    ExpectGrains(one, grains, Envelope(110, 220, 111, level), 1.0, Mix(1.0));
    ExpectGrains(all, Plan(Every(220, 30 * 256), 441, 20, Unquantised), Envelope(110, 220, 111, level), 1.0, Mix(1.0));
}

// Quantising to quarter notes (24 ticks, 22050 samples at 120 beats per minute), switched on
// after ten blocks: a grain starts on the beat at amount 1, halfway there at amount 0.5, and
// still reads the line from its onset. A stopped clock quantises nothing.
TEST(DLGranulator, QuantisedStartsMoveTowardsTheBeat) {
    for (const double amount : {1.0, 0.5, 0.0}) {
        const bool running = amount > 0.0;
        Rig r;
        r.Set("InteronsetTime", "10 10");
        r.Set("GrainDuration", "10 10");
        r.Set("Panning", "0.5 0.5");
        r.Set("MaxGrains", "1");
        if (running) r.rig.Play(120.0, 0.0);
        r.rig.Render(10);
        r.Set("QuantizeAmount", running ? std::to_string(amount) : "1");
        r.rig.Render(170);

        const Quantiser quantiser(running ? amount : 0.0, 24, 180, 10);
        const std::vector<Planned> grains = Plan(Every(441, 180 * 256), 441, 1, quantiser);
        // The onset at 2646 is the first one quantised.
        const auto first = std::find_if(grains.begin(), grains.end(), [](const Planned& g) { return g.onsetBlock >= 10; });
        ASSERT_LT(first + 1, grains.end());
        if (amount == 1.0) {
            EXPECT_EQ(first->start, 22050);
            EXPECT_EQ(LineStart(*first), 2304);
            EXPECT_EQ(first[1].start, 44100);
            EXPECT_EQ(LineStart(first[1]), 22016);
        }
        if (amount == 0.5) {
            EXPECT_EQ(first->start, 2560 + 9788) << "halfway from 2646 to 22050";
        }
        if (amount == 0.0) {
            EXPECT_EQ(first->start, 2646);
        }
        const MGTableLookup& law = SWGrainPanLaw();
        ExpectGrains(r, grains, Envelope(110, 220, 111, 1.5 * law.Lookup(0.5)), 1.0, Mix(1.0));
    }
}

// Freezing fades the line out over one block and then stops writing: the frozen line keeps
// what it had however often a controller writes Freeze again. Thawing fades back in.
TEST(DLGranulator, FreezeFadesOnlyOnARealChange) {
    testkit::PinnedSecond pin(4242);  // the same dither in both
    Rig frozen, running;
    frozen.rig.Render(20);
    running.rig.Render(20);
    const MGDelayLine& line = frozen.dl.GetDelayLine();
    const long head = line.GetWritePosition();
    ASSERT_EQ(head, 20 * 256);

    frozen.dl.freeze.SetValue(true);
    frozen.rig.Render(1);
    running.rig.Render(1);
    for (unsigned i = 0; i < MGBlockSize; ++i)
        ASSERT_EQ(frozen.Line(head + i), running.Line(head + i) * (1.0f - float(i) / 255.0f)) << i;
    EXPECT_TRUE(frozen.dl.IsFrozen());
    const std::vector<float> kept(line.Data(), line.Data() + line.GetLength());
    for (int b = 0; b < 30; ++b) {
        frozen.dl.freeze.SetValue(true);  // a MIDI controller sending "on" again and again
        frozen.rig.Render(1);
        running.rig.Render(1);
    }
    EXPECT_EQ(line.GetWritePosition(), head + 256);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), line.Data())) << "the frozen line stays as it was";

    frozen.dl.freeze.SetValue(false);
    frozen.rig.Render(1);
    running.rig.Render(1);
    const long now = running.dl.GetDelayLine().GetWritePosition() - 256;
    for (unsigned i = 0; i < MGBlockSize; ++i)
        ASSERT_EQ(frozen.Line(head + 256 + i), running.Line(now + i) * (float(i) / 255.0f)) << i;
    for (int b = 0; b < 3; ++b) {
        frozen.dl.freeze.SetValue(false);
        frozen.rig.Render(1);
        running.rig.Render(1);
        const long at = running.dl.GetDelayLine().GetWritePosition() - 256;
        const long mine = line.GetWritePosition() - 256;
        for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_EQ(frozen.Line(mine + i), running.Line(at + i)) << i;
    }
}

// No grain ever reads past the newest sample of the line: not a fast one while the head
// moves, and none at any pitch while it stands.
TEST(DLGranulator, GrainsStayBehindTheWriteHead) {
    const char* pitches[] = {"1 1", "2 2", "4 4", "0.25 0.5", "0.5 4"};
    for (const char* pitch : pitches) {
        for (const bool freeze : {false, true}) {
            Rig r;
            r.Set("PitchScaler", pitch);
            r.Set("GrainDuration", "5 500");
            r.Set("InteronsetTime", "2 30");
            r.rig.Render(10);
            if (freeze) {
                r.dl.freeze.SetValue(true);
                r.rig.Render(100);  // the grains that sounded when the line froze are over
            }
            for (int b = 0; b < 300; ++b) {
                r.rig.Render(1);
                ExpectBehindTheHead(r.dl, std::string(pitch) + (freeze ? " frozen" : ""));
            }
            if (freeze) {
                EXPECT_EQ(r.dl.GetDelayLine().GetWritePosition(), 11 * 256);
            }
            EXPECT_TRUE(testkit::AllFinite(r.Left()));
        }
    }
}

// The share of the feedback by the pitch range: a range on unison is damped to 5 %; the share
// grows with the range's width and its centre's distance from unison alike, an octave up as an
// octave down.
TEST(DLGranulator, FeedbackGainIsSymmetricAroundUnison) {
    EXPECT_NEAR(SWDLGranulator::PitchFeedbackShare(1.0, 1.0), 0.05, 1e-12);
    EXPECT_NEAR(SWDLGranulator::FeedbackGain(0.5, 1.0, SWDLGranulator::PitchFeedbackShare(1.0, 1.0)), 0.02375, 1e-12);
    const double up = SWDLGranulator::PitchFeedbackShare(2.0, 2.0);
    EXPECT_NEAR(up, (1.0 - std::exp(-3.75)) / (1.0 - std::exp(-15.0)) * 0.95 + 0.05, 1e-8);
    EXPECT_NEAR(SWDLGranulator::PitchFeedbackShare(0.5, 0.5), up, 1e-12);
    EXPECT_NEAR(SWDLGranulator::PitchFeedbackShare(0.5, 2.0), up, 1e-12) << "an octave wide each way";
    EXPECT_GT(SWDLGranulator::PitchFeedbackShare(0.25, 4.0), 0.999) << "the widest range feeds back almost fully";
    // A mean amplitude below zero (a document's) counts as silence, so the gain stays finite.
    EXPECT_NEAR(SWDLGranulator::FeedbackGain(0.5, -1.0 / 9.0, 1.0), 4.75, 1e-12);
}

// Feedback with transposed grains keeps the line bounded: the limiter clips at 1.5, and the
// high-pass after it can at most double a jump.
TEST(DLGranulator, FullFeedbackStaysBounded) {
    Rig r;
    r.Set("Feedback", "0.9");
    r.Set("PitchScaler", "0.5 2");
    r.Set("InputGain", "1.5");
    r.rig.Render(400);
    const MGDelayLine& line = r.dl.GetDelayLine();
    EXPECT_LE(testkit::Peak(std::vector<float>(line.Data(), line.Data() + line.GetLength())), 3.0f);
    EXPECT_TRUE(testkit::AllFinite(r.Left()) && testkit::AllFinite(r.Right()));
}

TEST(DLGranulator, ResetReleasesTheGrainsAndStartsTheOnsetsAfresh) {
    Rig r;
    r.rig.Render(7);
    // An onset due at the next block's first sample is followed by one at least 20 ms on.
    if (r.dl.GetNextOnset() == 0) r.rig.Render(1);
    ASSERT_GT(r.dl.GetActiveGrainCount(), 0);
    ASSERT_NE(r.dl.GetNextOnset(), 0);
    r.rig.context.Reset();
    EXPECT_EQ(r.dl.GetActiveGrainCount(), 0);
    EXPECT_EQ(r.dl.GetNextOnset(), 0);
}

// Twenty grains sounding, frozen and quantised with the clock running: no allocation.
TEST(DLGranulator, ProcessAllocatesNothing) {
    Rig r;
    r.Set("InteronsetTime", "1 2");
    r.Set("GrainDuration", "200 300");
    r.Set("PitchScaler", "0.5 2");
    r.Set("Feedback", "0.5");
    r.Set("QuantizeAmount", "0.3");
    r.rig.Play(120.0, -3.5);
    r.rig.Render(20);
    ASSERT_EQ(r.dl.GetActiveGrainCount(), 20);
    plat::AudioThreadScope audio;
    AllocCounter count;
    r.dl.freeze.SetValue(true);
    r.rig.Render(5);
    r.dl.freeze.SetValue(false);
    r.Set("Amplitude", "0.2 0.9");
    r.rig.Render(5);
    EXPECT_EQ(count.Allocations(), 0);
}
