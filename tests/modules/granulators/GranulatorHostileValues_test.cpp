// Values that documents can carry (a property's range is not enforced when a document or a
// pasted preset is read) and that used to hang the audio thread, write or read outside the
// delay line or the sample, or put a NaN into the feedback path for good. Each row is played
// for a while with the clock running; the sanitizer build runs them too.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "modules/granulators/SWBubbleBlower.h"
#include "modules/granulators/SWDLGranulator.h"
#include "tests/TempDir.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/modules/granulators/GranulatorTestKit.h"

using namespace grantest;

namespace {

struct Row {
    const char* property;
    const char* text;
};

// Where the clock stands: before 0 (an export's pre-roll), far out, or broken.
const double kClocks[] = {-23.8, -1e9, 1e300, std::numeric_limits<double>::quiet_NaN()};

std::string Describe(const Row& row, double clock) {
    std::ostringstream os;
    os << row.property << " " << row.text << " with the clock at " << clock;
    return os.str();
}

}  // namespace

TEST(GranulatorHostileValues, DelayLineGranulator) {
    const Row rows[] = {
        {"InteronsetTime", "0 0"},        {"InteronsetTime", "-5 -5"},     {"InteronsetTime", "0.001 0.01"},
        {"InteronsetTime", "1e30 1e30"},  {"GrainDuration", "0 0"},        {"GrainDuration", "-30 -10"},
        {"GrainDuration", "1e30 1e30"},   {"GrainDuration", "0.001 0.001"}, {"PitchScaler", "0 0"},
        {"PitchScaler", "-2 -1"},         {"PitchScaler", "1e30 1e30"},    {"PitchScaler", "1e-30 1e-30"},
        {"QuantizeAmount", "-1"},         {"QuantizeAmount", "1e300"},     {"QuantizeClocks", "-24"},
        {"QuantizeClocks", "2147483647"}, {"QuantizeClocks", "-2147483648"}, {"DelayTime", "-1e6 -1e6"},
        {"DelayTime", "1e30 1e30"},       {"DelayTime", "9500 -9500"},     {"AttDecRatio", "-3 5"},
        {"AttDecRatio", "1e30 1e30"},     {"GrainSkew", "0 0"},            {"GrainSkew", "-1 2"},
        {"GrainSkew", "1e30 -1e30"},      {"MaxGrains", "-5"},             {"MaxGrains", "1000000"},
        {"Feedback", "1e300"},            {"Feedback", "-1e300"},          {"InputGain", "1e30"},
        {"Amplitude", "-0.2 -0.1"},       {"Amplitude", "-3e38 3e38"},     {"WetDryMix", "1e300"},
        {"Panning", "-5 5"},              {"Freeze", "1"},                 {"Amplitude", "3e38 3e38"},
    };
    for (const Row& row : rows) {
        for (const double clock : kClocks) {
            SWDLGranulator dl;
            testkit::Rig rig(dl);
            rig.Feed(0, Tones);
            rig.Set("QuantizeAmount", "0.5");
            rig.Set("Feedback", "0.9");
            rig.Set("PitchScaler", "0.5 2");
            rig.Set(row.property, row.text);
            rig.Play(120.0, clock);
            for (int b = 0; b < 60; ++b) {
                rig.Render(1);
                if (b == 30) dl.freeze.SetValue(!dl.freeze.GetValue());
            }
            const std::string what = Describe(row, clock);
            EXPECT_TRUE(testkit::AllFinite(rig.Out(0)) && testkit::AllFinite(rig.Out(1))) << what;
            const MGDelayLine& line = dl.GetDelayLine();
            EXPECT_TRUE(testkit::AllFinite({line.Data(), size_t(line.GetLength() + 1)})) << what;
            EXPECT_LE(dl.GetActiveGrainCount(), SWDLGranulator::kGrains) << what;
        }
    }
}

TEST(GranulatorHostileValues, BubbleBlower) {
    testkit::TempDir dir;
    const std::string ramp = testkit::WriteWave(dir.Path("ramp.wav"), 44100, 2, 20000,
                                                [](unsigned i, int c) { return c ? -int(i) : int(i); });
    const Row rows[] = {
        {"Density", "0"},              {"Density", "-5"},              {"Density", "1e9"},
        {"Density", "1e-300"},         {"Inskip", "-1000 -500"},       {"Inskip", "1e30 1e30"},
        {"PitchScaler", "0 0"},        {"PitchScaler", "-1 -1"},       {"PitchScaler", "1e30 1e30"},
        {"QuantizeAmount", "-1"},      {"QuantizeAmount", "1e300"},    {"QuantizeClocks", "-24"},
        {"QuantizeClocks", "2147483647"}, {"QuantizeClocks", "-2147483648"}, {"GrainDuration", "-5 -5"},
        {"GrainDuration", "0 0"},      {"GrainDuration", "1e30 1e30"}, {"AttDecRatio", "-3 -3"},
        {"AttDecRatio", "5 5"},        {"GrainSkew", "-1 -1"},         {"GrainSkew", "7 7"},
        {"GrainSkew", "0 0"},          {"MaxGrains", "-1"},            {"MaxGrains", "1000000"},
        {"Amplitude", "3e38 3e38"},    {"Panning", "-5 5"},
    };
    for (const Row& row : rows) {
        for (const double clock : kClocks) {
            SWBubbleBlower bb;
            testkit::Rig rig(bb);
            bb.file.SetValue(ramp);
            rig.Set("QuantizeAmount", "0.5");
            rig.Set("Density", "300");
            rig.Set(row.property, row.text);
            rig.Play(120.0, clock);
            rig.Render(60);
            const std::string what = Describe(row, clock);
            EXPECT_TRUE(testkit::AllFinite(rig.Out(0)) && testkit::AllFinite(rig.Out(1))) << what;
            EXPECT_LE(bb.GetActiveGrainCount(), SWBubbleBlower::kGrains) << what;
            for (int i = 0; i < bb.GetActiveGrainCount(); ++i)
                EXPECT_GE(bb.GetActiveGrain(i).readPosition, 0.0) << what;
        }
    }
}

// Files that a loader must not trust: a data chunk that promises more than the file holds,
// three channels, too few frames, no wave at all, a header with no channels and no rate.
TEST(GranulatorHostileValues, BubbleBlowerFiles) {
    testkit::TempDir dir;
    auto loud = [](unsigned, int) { return 30000; };
    std::vector<std::string> files = {
        testkit::WriteTruncatedWave(dir.Path("short.wav"), 44100, 2, 40000, 1000, loud),
        testkit::WriteWave(dir.Path("three.wav"), 44100, 3, 3000, loud),
        testkit::WriteWave(dir.Path("one.wav"), 44100, 1, 1, loud),
        testkit::WriteWave(dir.Path("three-frames.wav"), 22050, 2, 3, loud),
        testkit::WriteWave(dir.Path("long.wav"), 44100, 1, 700000, loud),
    };
    {
        std::ofstream junk(dir.Path("junk.wav"), std::ios::binary);
        junk << "RIFF this is not a wave file at all";
        files.push_back(dir.Path("junk.wav"));
    }
    {
        // A fmt chunk of 0 channels at 0 Hz, then a data chunk.
        const unsigned char header[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                        16,  0,   0,   0,   1,  0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,
                                        0,   0,   16,  0,   'd', 'a', 't', 'a', 8, 0,   0,   0,   1,   2,   3,
                                        4,   5,   6,   7,   8};
        std::ofstream zero(dir.Path("zero.wav"), std::ios::binary);
        zero.write(reinterpret_cast<const char*>(header), sizeof header);
        files.push_back(dir.Path("zero.wav"));
    }
    for (const std::string& f : files) {
        SWBubbleBlower bb;
        testkit::Rig rig(bb);
        bb.file.SetValue(f);
        rig.Set("Density", "500");
        rig.Set("Inskip", "0 15000");
        rig.Set("PitchScaler", "0.25 4");
        rig.Render(80);
        EXPECT_TRUE(testkit::AllFinite(rig.Out(0)) && testkit::AllFinite(rig.Out(1))) << f;
        // At most twenty grains at full scale, each at most at its level 1.5 (halved gains, peak 2).
        EXPECT_LE(testkit::Peak(rig.Out(0)), 20 * 1.5f * 1.21f) << f;
        if (bb.GetSample()) {
            EXPECT_LE(bb.GetSample()->frames, 661500u) << f;
        }
    }
}
