// The bit crusher: its quantiser grid, its clamp and its hold instants.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modules/digigrunge/SWDigiGrunge.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"

using testkit::Rig;

namespace {

TEST(DigiGrunge, HasItsThreeProperties) {
    Rig<SWDigiGrunge> rig;
    const MGPropertyTable& t = rig.proc.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetInfo(0).name, "InputGain");
    EXPECT_EQ(t.GetInfo(1).name, "BitDepth");
    EXPECT_EQ(t.GetInfo(2).name, "Decimation");
    EXPECT_EQ(t.GetInfo(1).maximum, 24.0);
    EXPECT_EQ(testkit::TableText(rig.proc), "{ 1, 24, 1 }");
}

TEST(DigiGrunge, TruncatesTowardZeroOntoItsGrid) {
    struct Case {
        double gain, depth;
        float in, out;
    };
    const Case cases[] = {
        {1, 24, 1.0f, 1.0f},               // 2^23 steps: full scale passes
        {1, 24, -1.0f, -0.99999988f},      // the lower end is -2^23 + 1 steps
        {1, 24, 0.3f, float(std::trunc(0.3 * 8388608) / 8388608)},
        {1, 1, 0.99f, 0.0f},               // a grid of 1
        {1, 1, -0.99f, 0.0f},
        {2, 1, 0.6f, 0.5f},                // a grid of 0.5
        {1, 8, 0.999f, 0.9921875f},        // 127 / 128
        {1, 8, -0.999f, -0.9921875f},
        {2, 24, 1.0f, 0.5f},               // the gain moves the clip level
        {2, 24, -1.0f, -0.49999994f},
        {1, 2.5, 0.5f, float(1 / std::pow(2.0, 1.5))},  // 2.83 steps: one of them
        {1, 24, 1000.0f, 1.0f},            // a loud input clamps at full scale, with its sign
        {1, 24, -1000.0f, -0.99999988f},
        {1, 24, std::numeric_limits<float>::quiet_NaN(), 0.0f},
        {0, 24, 0.5f, 0.0f},               // no gain, no grid: silence
        {0, 1, -0.5f, 0.0f},
    };
    for (const Case& c : cases) {
        Rig<SWDigiGrunge> rig;
        rig.Set("InputGain", c.gain);
        rig.Set("BitDepth", c.depth);
        rig.Feed(0, c.in);
        rig.Render();
        EXPECT_EQ(rig.Block()[0], c.out) << "gain " << c.gain << " depth " << c.depth << " in " << c.in;
        EXPECT_EQ(rig.Block()[255], c.out);
    }
}

// The sample indices at which the output takes a new value, over a few blocks of a ramp.
std::vector<int> HoldInstants(Rig<SWDigiGrunge>& rig, int blocks, int from = 0) {
    std::vector<int> at;
    MGSignal& in = rig.Feed(0);
    float last = rig.Block()[MGBlockSize - 1];  // what the outlet held before
    for (int b = 0; b < blocks; ++b) {
        for (unsigned k = 0; k < MGBlockSize; ++k) in[k] = float(from + b * 256 + int(k) + 1) / 4096;
        rig.Render();
        for (unsigned k = 0; k < MGBlockSize; ++k) {
            if (rig.Block()[k] != last) {
                const int n = from + b * 256 + int(k);
                EXPECT_EQ(rig.Block()[k], in[k]) << "holds the input at its own instant " << n;
                at.push_back(n);
            }
            last = rig.Block()[k];
        }
    }
    return at;
}

TEST(DigiGrunge, HoldsAtTheInstantsItsSinglePrecisionPhaseGives) {
    struct Case {
        double decimation;
        std::vector<int> first;
    };
    const Case cases[] = {
        {1, {0, 1, 2, 3}},
        {2, {1, 3, 5, 7}},      // the first two outputs are 0 and in[1]
        {10, {9, 19, 29}},
        {100, {100, 200, 300}}, // 1 / 100 rounds down: one sample late from the start
    };
    for (const Case& c : cases) {
        Rig<SWDigiGrunge> rig;
        rig.Set("Decimation", c.decimation);
        const std::vector<int> at = HoldInstants(rig, 2);
        ASSERT_GE(at.size(), c.first.size()) << c.decimation;
        EXPECT_EQ(std::vector<int>(at.begin(), at.begin() + long(c.first.size())), c.first) << c.decimation;
    }
    // A fractional decimation holds at uneven whole-sample spacings.
    Rig<SWDigiGrunge> rig;
    rig.Set("Decimation", 1.5);
    const std::vector<int> at = HoldInstants(rig, 4);
    for (size_t k = 1; k < at.size(); ++k) ASSERT_TRUE(at[k] - at[k - 1] == 1 || at[k] - at[k - 1] == 2) << k;
    EXPECT_NEAR(double(at.back() - at.front()) / double(at.size() - 1), 1.5, 0.01);
}

TEST(DigiGrunge, ADecimationChangeKeepsThePhase) {
    Rig<SWDigiGrunge> rig;
    rig.Set("Decimation", 100);
    HoldInstants(rig, 1);  // holds at 100 and 200; the phase stands at 0.56
    rig.Set("Decimation", 2);
    const std::vector<int> at = HoldInstants(rig, 1, 256);
    ASSERT_FALSE(at.empty());
    EXPECT_EQ(at[0], 256) << "0.56 + 0.5 crosses 1 at once";
    EXPECT_EQ(at[1], 258);
}

TEST(DigiGrunge, RecoversFromHostileDocumentValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const char* names[] = {"InputGain", "BitDepth", "Decimation"};
    const double good[] = {1.0, 24.0, 2.0};
    for (int p = 0; p < 3; ++p) {
        for (double v : {nan, inf, -inf, 0.0, -5.0, 1e300}) {
            Rig<SWDigiGrunge> rig;
            rig.Set("Decimation", 2.0);
            rig.Set(names[p], v);
            rig.Feed(0, 0.5f);
            rig.Render(3);
            EXPECT_TRUE(testkit::AllFinite(rig.Block())) << names[p] << " = " << v;
            rig.Set(names[p], good[p]);
            const std::vector<int> at = HoldInstants(rig, 2, 768);
            ASSERT_GE(at.size(), 2u) << names[p] << " = " << v;
            EXPECT_EQ(at[1] - at[0], 2) << names[p] << " = " << v;
        }
    }
}

TEST(DigiGrunge, ProcessAllocatesNothing) {
    Rig<SWDigiGrunge> rig;
    rig.Feed(0, 0.3f);
    AllocCounter count;
    rig.Set("BitDepth", 4.5);
    rig.Set("Decimation", 3.3);
    rig.Render(3);
    EXPECT_EQ(count.Allocations(), 0);
}

}  // namespace
