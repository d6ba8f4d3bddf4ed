/*
 * Checks how LoadWaveFile fills an MGFunctionTable from files at 44100 Hz, at other rates, and
 * from files it cannot use. Inputs come from Make, which writes them through SWWaveOutFile, or
 * from a short text file. Expected entries are worked out by hand from the sample formulas. A
 * table of n entries has n + 1 points, the last being the guard point, so loops over a whole table
 * run to i <= n.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdlib.h>
#include <vector>

#include "tests/TempDir.h"
#include "core/document/LoadWaveFile.h"
#include "core/document/SWWaveOutFile.h"

namespace fs = std::filesystem;

namespace {

class LoadWave : public ::testing::Test {
protected:

    // A file of the given rate and channels whose samples are made by f(frame, channel).
    template <typename F>
    std::string Make(const char* name, int rate, int channels, unsigned frames, F f) {
        const std::string p = tmp_.Path(name);
        std::vector<std::int16_t> s(std::size_t(frames) * channels);
        for (unsigned i = 0; i < frames; ++i)
            for (int c = 0; c < channels; ++c) s[std::size_t(i) * channels + c] = std::int16_t(f(i, c));
        // The writer is a local, so it is destroyed on return, before the caller loads the file.
        SWWaveOutFile w(p, rate, channels, true);
        EXPECT_EQ(w.Write(s.data(), frames), frames);
        return p;
    }

    testkit::TempDir tmp_;
};

// One 16-bit step in table units: a sample of -3000 becomes -3000 / 32768, about -0.092.
constexpr float k = 1.0f / 32768.0f;

}  // namespace

TEST_F(LoadWave, SameRateCopiesAndLeavesTheTailSilent) {
    MGFunctionTable table(100);
    // A nonzero start shows that the silent tail is written by the load and not just left over.
    for (uint32_t i = 0; i <= 100; ++i) table[i] = 9.0f;
    const std::string mono = Make("m.wav", 44100, 1, 60, [](unsigned i, int) { return int(i) * 100 - 3000; });
    SWWaveFileInfo info;
    ASSERT_TRUE(LoadWaveFile(table, mono, &info));
    EXPECT_EQ(info.frames, 60u);
    EXPECT_FLOAT_EQ(table[0], -3000 * k);
    EXPECT_FLOAT_EQ(table[59], 2900 * k);
    for (uint32_t i = 60; i <= 100; ++i) ASSERT_EQ(table[i], 0.0f) << i;

    // The sides differ in sign and size, so losing or swapping one shows: frame 10 gives 20 - 10 =
    // 10 steps, scaled by 0.76 to 7.6. With 200 frames for 100 entries, the guard point must stay
    // silent although frame 100 exists.
    const std::string stereo = Make("s.wav", 44100, 2, 200, [](unsigned i, int c) { return c ? -int(i) : 2 * int(i); });
    ASSERT_TRUE(LoadWaveFile(table, stereo));
    EXPECT_FLOAT_EQ(table[10], (20 * k + -10 * k) * 0.76f);
    EXPECT_FLOAT_EQ(table[99], (198 * k + -99 * k) * 0.76f);
    EXPECT_EQ(table[100], 0.0f) << "the guard point";
}

TEST_F(LoadWave, OtherRatesAreInterpolatedWithoutReadingPastTheEnd) {
    // 22050 Hz: every entry is half a frame further; a ramp interpolates exactly.
    MGFunctionTable table(1000);
    // Entry 1 lies midway between frames 0 and 1, so (0 + 10) / 2 = 5; entry 999 lies at 499.5, so
    // (4990 + 5000) / 2 = 4995.
    const std::string ramp = Make("r.wav", 22050, 1, 2000, [](unsigned i, int) { return int(i) * 10; });
    ASSERT_TRUE(LoadWaveFile(table, ramp));
    EXPECT_FLOAT_EQ(table[1], 5 * k);
    EXPECT_FLOAT_EQ(table[999], 4995 * k) << "frames 499 and 500";
    EXPECT_EQ(table[1000], 0.0f);

    // A short file: 10 frames make 20 entries, the last holding the last frame.
    const std::string shortFile = Make("short.wav", 22050, 1, 10, [](unsigned i, int) { return int(i) + 1; });
    std::uint32_t filled = 0;
    ASSERT_TRUE(LoadWaveFile(table, shortFile, nullptr, &filled));
    EXPECT_EQ(filled, 20u) << "entries made, not frames read";
    // Entry 18 falls exactly on frame 9, whose value is 10. Entry 19 falls at 9.5, where there is
    // no frame 10 to blend with.
    EXPECT_FLOAT_EQ(table[18], 10 * k);
    EXPECT_FLOAT_EQ(table[19], 10 * k);
    // The ramp loaded before left 100 steps here, so zero proves the old tail was cleared.
    EXPECT_EQ(table[20], 0.0f);

    // 88200 Hz stereo: every other frame, both sides summed.
    const std::string fast = Make("f.wav", 88200, 2, 3000, [](unsigned i, int c) { return c ? 1 : int(i); });
    ASSERT_TRUE(LoadWaveFile(table, fast));
    // Entry 7 reads frame 14: 14 on the left plus 1 on the right.
    EXPECT_FLOAT_EQ(table[7], float((14 + 1) * (1.0 / 32768.0) * 0.76));
    EXPECT_FLOAT_EQ(table[999], float((1998 + 1) * (1.0 / 32768.0) * 0.76));
}

TEST_F(LoadWave, UnusableFilesLeaveTheTableOrSilenceIt) {
    MGFunctionTable table(50);
    for (uint32_t i = 0; i <= 50; ++i) table[i] = 0.5f;
    // Starts nonzero so that the zero below must come from the failed load.
    std::uint32_t none = 99;
    EXPECT_FALSE(LoadWaveFile(table, tmp_.Path("missing.wav"), nullptr, &none));
    EXPECT_EQ(none, 0u);
    std::ofstream(tmp_.Path("text.wav")) << "RIFF not really";
    EXPECT_FALSE(LoadWaveFile(table, tmp_.Path("text.wav")));
    EXPECT_EQ(table[0], 0.5f) << "an invalid file changes nothing";

    // More than two channels: valid, but silent.
    const std::string three = Make("3.wav", 44100, 3, 100, [](unsigned, int) { return 1000; });
    SWWaveFileInfo info;
    ASSERT_TRUE(LoadWaveFile(table, three, &info));
    EXPECT_EQ(info.channels, 3u);
    for (uint32_t i = 0; i <= 50; ++i) ASSERT_EQ(table[i], 0.0f);

    // A data chunk that claims more than the file holds gives what is there.
    const std::string cut = Make("cut.wav", 22050, 1, 30, [](unsigned, int) { return 2000; });
    // Keeps the 44 header bytes, 20 mono frames and half a sample, while the header still claims
    // 30 frames. The 20 whole frames at half a frame per entry make 40 entries.
    fs::resize_file(cut, 44 + 20 * 2 + 1);
    for (uint32_t i = 0; i <= 50; ++i) table[i] = 0.5f;
    std::uint32_t filled = 99;
    ASSERT_TRUE(LoadWaveFile(table, cut, nullptr, &filled));
    EXPECT_EQ(filled, 40u);
    EXPECT_FLOAT_EQ(table[39], 2000 * k);
    EXPECT_EQ(table[40], 0.0f);
}
