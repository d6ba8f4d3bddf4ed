// The bubble blower as sound: wave files written by the test, grains rendered offline block by
// block and checked sample by sample against where, when and how loud the rules put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/signal/MGPropertyUnits.h"
#include "modules/granulators/SWBubbleBlower.h"
#include "modules/granulators/SWGrainPanLaw.h"
#include "platform/sync/AudioThread.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/modules/granulators/GranulatorTestKit.h"

using namespace grantest;

namespace {

constexpr float kOnsetFloor = 0.00001f;

struct Rig {
    SWBubbleBlower bb;
    testkit::Rig<SWBubbleBlower> rig{bb};

    void Set(const std::string& name, const std::string& text) { rig.Set(name, text); }
    const std::vector<float>& Left() const { return rig.Out(0); }
    const std::vector<float>& Right() const { return rig.Out(1); }
};

// A ramp: frame i holds i (and -i on the right), so a read at position x gives x / 32768.
std::string Ramp(testkit::TempDir& dir, const std::string& name, int rate, int channels, unsigned frames = 30000) {
    return testkit::WriteWave(dir.Path(name), rate, channels, frames,
                              [](unsigned i, int c) { return c == 0 ? int(i) : -int(i); });
}

// The onsets of a blower made in the pinned second at a fixed density: the first at 0, each
// next one -ln(U) / density seconds on, a pending one capped at 2 / density seconds.
std::vector<long> Onsets(double density, long blocks) {
    MGNoise u(kOnsetFloor, 1.0 - kOnsetFloor);
    std::vector<long> onsets;
    long pending = 0;
    const double cap = 2.0 / density * MGSampleRate;
    for (long b = 0; b < blocks; ++b) {
        if (pending > cap) pending = long(cap);
        long w = pending;
        while (w < long(MGBlockSize)) {
            onsets.push_back(b * long(MGBlockSize) + w);
            w = long(w + -std::log(u.Next()) / density * MGSampleRate);
        }
        pending = w - long(MGBlockSize);
    }
    return onsets;
}

// One grain of the degenerate ranges: its source x / 32768 read from `from` on at `rate`
// frames a sample, under the raised cosine (rising over the attack, 2 through the sustain,
// falling over the decay), times the outlet's gain.
struct Shape {
    unsigned attack, sustain, decay;
    double from, rate;
    double Envelope(unsigned j) const {
        if (j < attack) return 1.0 - std::cos(M_PI * (j + 1) / attack);
        if (j < attack + sustain) return 2.0;
        return 1.0 + std::cos(M_PI * (j - attack - sustain + 1) / decay);
    }
    unsigned Length() const { return attack + sustain + decay; }
    double At(unsigned j) const { return (from + rate * j) / 32768.0 * Envelope(j); }
};

// Both outlets against the planned grains; the right outlet reads the file's other channel
// (the negated ramp) when `stereo`.
void ExpectGrains(const Rig& r, const std::vector<Planned>& grains, const Shape& shape, double leftGain,
                  double rightGain, bool stereo) {
    const size_t n = r.Left().size();
    std::vector<double> sum(n, 0.0);
    for (const Planned& g : grains)
        for (unsigned j = 0; j < shape.Length() && size_t(g.start) + j < n; ++j) sum[size_t(g.start) + j] += shape.At(j);
    for (size_t t = 0; t < n; ++t) {
        ASSERT_NEAR(r.Left()[t], sum[t] * leftGain, 1e-5) << "sample " << t;
        ASSERT_NEAR(r.Right()[t], sum[t] * rightGain * (stereo ? -1.0 : 1.0), 1e-5) << "sample " << t;
    }
}

}  // namespace

TEST(BubbleBlower, PropertiesInTableOrder) {
    SWBubbleBlower bb;
    MGPropertyTable& t = bb.GetPropertyTable();
    const char* names[] = {"File",          "Amplitude",   "Panning",   "Inskip",   "PitchScaler", "Density",
                           "QuantizeAmount", "QuantizeClocks", "GrainDuration", "AttDecRatio", "GrainSkew", "MaxGrains"};
    ASSERT_EQ(t.GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(t.GetInfo(i).name, names[i]);
        EXPECT_TRUE(t.GetInfo(i).stored);
    }
    EXPECT_EQ(t.GetInfo(3).maximum, 15000.0);
    EXPECT_EQ(t.GetInfo(5).minimum, 0.1);
    EXPECT_EQ(t.GetInfo(5).maximum, 2000.0);
    std::ostringstream os;
    bb.WriteProperties(os);
    EXPECT_EQ(os.str(), "{ \"\", 1 1, 0 1, 0 0, 1 1, 10, 0, 24, 30 40, 0.5 0.5, 0.5 0.5, 20 }");
    EXPECT_EQ(bb.GetInletCount(), 0);
    EXPECT_EQ(bb.GetOutletCount(), 2);
}

// Ranges without width: every grain of 30 ms (sustain 661, attack and decay 331) reads the
// file from the inskip on, at the pitch times the file's rate over the program's, at level
// amplitude x (2 - shape) (one grain at a time on average, so no overlap factor), and
// starts exactly at its onset.
TEST(BubbleBlower, DegenerateRangesPlaceEveryGrainExactly) {
    testkit::TempDir dir;
    struct Case {
        int fileRate;
        const char* pitch;
        const char* inskip;
        double from, rate;
    } cases[] = {
        {44100, "1 1", "100 100", 4410, 1.0},
        {44100, "2 2", "100 100", 4410, 2.0},
        {22050, "1 1", "100 100", 2205, 0.5},  // the inskip counts milliseconds of the file
        {22050, "0.5 0.5", "0 0", 0, 0.25},
    };
    for (const Case& c : cases) {
        testkit::PinnedSecond pin(777);
        Rig r;
        r.bb.file.SetValue(Ramp(dir, "ramp" + std::to_string(c.fileRate) + ".wav", c.fileRate, 1));
        r.Set("Amplitude", "0.8 0.8");
        r.Set("Panning", "0.3 0.3");
        r.Set("PitchScaler", c.pitch);
        r.Set("Inskip", c.inskip);
        r.Set("GrainDuration", "30 30");
        r.rig.Render(200);
        ASSERT_NE(r.bb.GetSample(), nullptr);

        const std::vector<Planned> grains = Plan(Onsets(10.0, 200), 1323, 20, Unquantised);
        ASSERT_GT(grains.size(), 8u);
        EXPECT_EQ(grains[0].start, 0);
        const MGTableLookup& law = SWGrainPanLaw();
        const float level = 0.8f * 1.5f;
        const double left = law.Lookup(0.3f) * level * 0.5f;
        const double right = law.Lookup(1.0f - 0.3f) * level * 0.5f;
        ExpectGrains(r, grains, Shape{331, 661, 331, c.from, c.rate}, left, right, false);
    }
}

// A stereo file gives each outlet its own channel; panned hard left, the right outlet gets
// the curve's guard point, which is practically nothing.
TEST(BubbleBlower, StereoFilesAndHardPanning) {
    testkit::TempDir dir;
    testkit::PinnedSecond pin(4321);
    for (const char* pan : {"0.5 0.5", "0 0"}) {
        Rig r;
        r.bb.file.SetValue(Ramp(dir, "stereo.wav", 44100, 2));
        r.Set("Panning", pan);
        r.Set("Inskip", "50 50");
        r.Set("GrainDuration", "20 20");
        r.rig.Render(150);
        const MGTableLookup& law = SWGrainPanLaw();
        const double p = std::string(pan) == "0 0" ? 0.0 : 0.5;
        // 882 samples: sustain 441, attack 220, decay 221.
        ExpectGrains(r, Plan(Onsets(10.0, 150), 882, 20, Unquantised), Shape{220, 441, 221, 2205, 1.0},
                     law.Lookup(float(p)) * 1.5f * 0.5f, law.Lookup(1.0f - float(p)) * 1.5f * 0.5f, true);
        if (p == 0.0) {
            EXPECT_LT(testkit::Peak(r.Right()), 1e-6f);
        }
    }
}

// Quantised to quarter notes at amount 1, every grain starts on a beat (22050 samples apart
// at 120 beats per minute, the beat at 0 passed over); at 0.5 halfway from its onset there.
TEST(BubbleBlower, QuantisedStartsMoveTowardsTheBeat) {
    testkit::TempDir dir;
    const std::string file = Ramp(dir, "mono.wav", 44100, 1);
    for (const double amount : {1.0, 0.5}) {
        testkit::PinnedSecond pin(99);
        Rig r;
        r.bb.file.SetValue(file);
        r.Set("GrainDuration", "10 10");
        r.Set("Panning", "0 0");
        r.Set("Density", "4");
        r.Set("QuantizeAmount", std::to_string(amount));
        r.rig.Play(120.0, 0.0);
        r.rig.Render(400);
        const Quantiser quantiser(amount, 24, 400);
        const std::vector<Planned> grains = Plan(Onsets(4.0, 400), 441, 20, quantiser);
        ASSERT_GT(grains.size(), 5u);
        if (amount == 1.0) {
            for (const Planned& g : grains) EXPECT_EQ(g.start % 22050, 0) << g.start;
        }
        const MGTableLookup& law = SWGrainPanLaw();
        // 441 samples: sustain 220, attack 110, decay 111.
        const double gain = 1.5f * 0.5f;
        ExpectGrains(r, grains, Shape{110, 220, 111, 0, 1.0}, law.Lookup(0.0) * gain, law.Lookup(1.0) * gain, false);
    }
}

// The grains of a dense cloud: twenty at most, the level lowered by the root of the mean
// overlap (2000 a second x 500 ms = 1000), and the skipped onsets still move the chain on.
TEST(BubbleBlower, DenseCloudsAreHeldToMaxGrains) {
    testkit::PinnedSecond pin(31);
    Rig r;
    r.Set("Density", "2000");
    r.Set("GrainDuration", "500 500");
    r.Set("Amplitude", "0.5 0.5");
    r.Set("Panning", "0.5 0.5");
    r.rig.Render(10);
    ASSERT_EQ(r.bb.GetActiveGrainCount(), 20);
    const float level = static_cast<float>(0.5f * (1.5 / std::sqrt(1000.0)));
    const float gain = SWGrainPanLaw().Lookup(0.5f) * level * 0.5f;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(r.bb.GetActiveGrain(i).leftGain, gain);
    // The onset chain is the one an unlimited blower would follow.
    const std::vector<long> onsets = Onsets(2000.0, 11);
    long next = 0;
    for (long o : onsets)
        if (o >= 10 * 256) {
            next = o - 10 * 256;
            break;
        }
    EXPECT_EQ(r.bb.GetNextOnset(), next);
}

// Every generator made in one second starts from the same seed, so a grain's values sit at
// the same place in their ranges, and the first onset draw is that place too.
TEST(BubbleBlower, GeneratorsOfOneSecondDrawAlike) {
    testkit::PinnedSecond pin(12345);
    Rig r;
    r.Set("PitchScaler", "0.25 4");
    r.Set("Inskip", "0 15000");
    r.Set("Density", "1");
    r.rig.Render(1);
    ASSERT_EQ(r.bb.GetActiveGrainCount(), 1);
    const SWBubbleGrain& g = r.bb.GetActiveGrain(0);
    const double q = double(12345 & 0x7fff) / 32768.0;
    EXPECT_NEAR((g.rate - 0.25) / 3.75, q, 1e-6);
    EXPECT_NEAR(g.readPosition / (0.001 * MGSampleRate) / 15000.0, q, 1e-6);
    const double u = kOnsetFloor + (1.0 - kOnsetFloor) * q;
    EXPECT_EQ(r.bb.GetNextOnset(), long(-std::log(u) * MGSampleRate) - 256);
}

// No file, a file that is not there, one of three channels, or one too short to read from:
// the grains run their envelopes on silence.
TEST(BubbleBlower, WithoutUsableSamplesTheGrainsAreSilent) {
    testkit::TempDir dir;
    const std::string files[] = {
        "",
        dir.Path("missing.wav"),
        testkit::WriteWave(dir.Path("three.wav"), 44100, 3, 5000, [](unsigned, int) { return 10000; }),
        testkit::WriteWave(dir.Path("two.wav"), 44100, 1, 2, [](unsigned, int) { return 10000; }),
    };
    for (const std::string& f : files) {
        Rig r;
        r.bb.file.SetValue(f);
        r.Set("Density", "100");
        r.rig.Render(20);
        EXPECT_GT(r.bb.GetActiveGrainCount(), 0) << f;
        EXPECT_EQ(testkit::Peak(r.Left()), 0.0f) << f;
        EXPECT_EQ(testkit::Peak(r.Right()), 0.0f) << f;
        EXPECT_LE(r.bb.GetUsableFrames(), 0) << f;
    }
}

// Another file cuts every sounding grain and starts a new one at the next block's first
// sample; the same name again changes nothing. Whatever the onsets, every grain that sounds
// then reads the new file, and the block is those grains alone.
TEST(BubbleBlower, AnotherFileCutsTheGrains) {
    testkit::TempDir dir;
    const std::string a = Ramp(dir, "a.wav", 44100, 1);
    const std::string b = testkit::WriteWave(dir.Path("b.wav"), 44100, 1, 30000, [](unsigned, int) { return 16384; });
    Rig r;
    r.bb.file.SetValue(a);
    r.Set("Density", "200");
    r.Set("GrainDuration", "200 200");
    r.Set("Panning", "0.5 0.5");
    r.rig.Render(30);
    const int sounding = r.bb.GetActiveGrainCount();
    ASSERT_GT(sounding, 3);
    r.bb.file.SetValue(a);
    EXPECT_FALSE(r.bb.file.IsChanged());
    r.bb.file.SetValue(b);
    r.rig.Forget();
    r.rig.Render(1);
    ASSERT_NE(r.bb.GetSample(), nullptr);
    // 8820 samples a grain: sustain 4410, attack and decay 2205; a grain that began at s in
    // this block has 2205 - (256 - s) samples of its attack left.
    const Shape shape{2205, 4410, 2205, 16384, 0.0};
    std::vector<Planned> grains;
    for (int i = 0; i < r.bb.GetActiveGrainCount(); ++i) {
        const SWBubbleGrain& g = r.bb.GetActiveGrain(i);
        EXPECT_EQ(g.samples, r.bb.GetSample()->samples.data()) << "grain " << i << " reads the old file";
        ASSERT_EQ(g.state, SWBubbleGrain::Attack);
        ASSERT_GE(g.attack + 256, shape.attack);
        grains.push_back({long(g.attack) + 256 - long(shape.attack), 0});
    }
    std::sort(grains.begin(), grains.end(), [](const Planned& x, const Planned& y) { return x.start < y.start; });
    ASSERT_FALSE(grains.empty());
    EXPECT_EQ(grains[0].start, 0);
    const double overlap = 200.0 * shape.Length() / MGSampleRate;  // 200 a second, 8820 samples each
    const double gain = SWGrainPanLaw().Lookup(0.5f) * float(1.5 / std::sqrt(overlap)) * 0.5f;
    ExpectGrains(r, grains, shape, gain, gain, false);
}

// A far onset drawn at a low density is pulled in when the density rises: no later than
// 2 / density seconds.
TEST(BubbleBlower, RaisingTheDensityBringsAFarOnsetNear) {
    testkit::PinnedSecond pin(1);  // the first interval draw is tiny, so the interval long
    Rig r;
    r.Set("Density", "0.1");
    r.rig.Render(1);
    ASSERT_GT(r.bb.GetNextOnset(), 100000);
    r.Set("Density", "100");
    r.rig.Render(1);
    EXPECT_EQ(r.bb.GetNextOnset(), 882 - 256);
}

TEST(BubbleBlower, ResetReleasesTheGrainsAndStartsTheOnsetsAfresh) {
    Rig r;
    r.Set("Density", "300");
    r.rig.Render(5);
    ASSERT_GT(r.bb.GetActiveGrainCount(), 0);
    r.rig.context.Reset();
    EXPECT_EQ(r.bb.GetActiveGrainCount(), 0);
    EXPECT_EQ(r.bb.GetNextOnset(), 0);
}

// Twenty grains sounding from a stereo file, quantised with the clock running: no allocation.
// An onset pending at a block's start is held within 2 / density seconds (176 samples), so
// every block starts a grain, and none ends within 34 blocks: twenty sound after twenty.
TEST(BubbleBlower, ProcessAllocatesNothing) {
    testkit::TempDir dir;
    Rig r;
    r.bb.file.SetValue(Ramp(dir, "s.wav", 44100, 2));
    r.Set("Density", "500");
    r.Set("GrainDuration", "200 300");
    r.Set("PitchScaler", "0.5 2");
    r.Set("QuantizeAmount", "0.3");
    r.rig.Play(120.0, -7.25);
    r.rig.Render(20);
    ASSERT_EQ(r.bb.GetActiveGrainCount(), 20);
    plat::AudioThreadScope audio;
    AllocCounter count;
    r.Set("Amplitude", "0.2 0.9");
    r.rig.Render(10);
    EXPECT_EQ(count.Allocations(), 0);
}
