#include "controls/FileGenerationClip.h"

#include <algorithm>
#include <cmath>

#include "controls/AviClip.h"
#include "platform/forms/Resources.h"

namespace kw {
namespace {
constexpr std::uint32_t kBack = 0xFF00FF;  // left out by a transparent player
constexpr std::uint32_t kInk = 0x000000;
constexpr std::uint32_t kWave = 0x000080;
constexpr std::uint32_t kPaper = 0xFFFFFF;
constexpr std::uint32_t kFold = 0x808080;
constexpr std::uint32_t kPacket = 0x008080;

struct Frame {
    std::vector<std::uint32_t> px = std::vector<std::uint32_t>(kFileGenerationWidth * kFileGenerationHeight, kBack);
    void Set(int x, int y, std::uint32_t c) {
        if (x >= 0 && x < kFileGenerationWidth && y >= 0 && y < kFileGenerationHeight)
            px[static_cast<std::size_t>(y) * kFileGenerationWidth + x] = c;
    }
    void Fill(int l, int t, int r, int b, std::uint32_t c) {
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) Set(x, y, c);
    }
};
}  // namespace

std::vector<std::uint32_t> FileGenerationFrame(int f) {
    constexpr double kTwoPi = 6.283185307179586;
    Frame fr;
    // A wave on the left, running with the frames.
    double phase = kTwoPi * f / kFileGenerationFrames;
    auto waveY = [&](int x) { return 16 - static_cast<int>(std::lround(9 * std::sin(kTwoPi * (x - 6) / 18.0 - phase))); };
    for (int x = 6; x < 42; ++x) {
        // A continuous line: each column reaches the next one's height.
        int y = waveY(x), next = x + 1 < 42 ? waveY(x + 1) : y;
        for (int v = std::min(y, next); v <= std::max(y, next); ++v) fr.Set(x, v, kWave);
    }
    // A sheet of paper with a folded corner on the right.
    int l = 218, t = 3, r = 242, b = 29;
    fr.Fill(l, t, r, b, kPaper);
    for (int x = l; x < r; ++x) fr.Set(x, b - 1, kInk);
    for (int y = t; y < b; ++y) {
        fr.Set(l, y, kInk);
        fr.Set(r - 1, y, kInk);
    }
    for (int x = l; x < r - 7; ++x) fr.Set(x, t, kInk);
    for (int i = 0; i < 7; ++i) {
        fr.Set(r - 7 + i, t + i, kInk);  // the fold's edge
        for (int j = 0; j <= i; ++j) fr.Set(r - 7 + j, t + i, j == i ? kInk : kFold);
        for (int x = r - 7 + i + 1; x < r; ++x) fr.Set(x, t + i, kBack);  // the corner folded away
    }
    for (int y = t; y < t + 7; ++y) fr.Set(r - 7, y, kInk);
    for (int line = 0; line < 4; ++line)  // lines of "text" filled as the clip plays
        for (int x = l + 4; x < r - 5; ++x)
            if ((x - l - 4) * kFileGenerationFrames < (f + 1 + line * 7) % kFileGenerationFrames * (r - l - 9))
                fr.Set(x, t + 10 + 4 * line, kWave);
    // Packets of sound on their way, three at a time, 6 pixels a frame.
    for (int k = 0; k < 3; ++k) {
        int x = 46 + (6 * f + 54 * k) % 162;
        if (x + 6 <= 212) fr.Fill(x, 13, x + 6, 19, kPacket);
    }
    return fr.px;
}

void RegisterProgramClips() {
    static const bool once = [] {
        std::vector<std::vector<std::uint32_t>> frames;
        for (int f = 0; f < kFileGenerationFrames; ++f) frames.push_back(FileGenerationFrame(f));
        plat::RegisterResource("AVI", "FILEGENERATIONAVI",
                               WriteAviClip(frames, kFileGenerationWidth, kFileGenerationHeight,
                                            kFileGenerationMicroSecPerFrame));
        return true;
    }();
    (void)once;
}

}  // namespace kw
