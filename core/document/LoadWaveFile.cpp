/*
 * Turns 16-bit wave data into the float points of a function table. LoadWaveFile probes the header
 * first and returns false before touching the table if that fails. It then works out how many
 * frames the table can use and has ReadWaveFrames fetch them as interleaved samples. These are
 * scaled one to one when the rates match, otherwise interpolated linearly between neighbouring
 * frames.
 */
#include "core/document/LoadWaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/signal/MGSignal.h"
#include "platform/files/BinaryFile.h"

namespace {

constexpr float kScale = 1.0f / 32768.0f;
constexpr float kStereoMix = 0.76f;

}  // namespace

std::uint64_t ReadWaveFrames(const std::string& fileName, const SWWaveFileInfo& info, std::uint64_t maxFrames,
                             std::vector<std::int16_t>& samples) {
    samples.clear();
    plat::BinaryFile f;
    if (info.channels == 0 || !f.Open(fileName, plat::BinaryFile::Mode::Read) || !f.Seek(info.dataOffset)) return 0;
    // A sample takes two bytes, so a stereo frame takes 4. A read that stops after 10 bytes gives
    // 10 / 4 = 2 frames, and the incomplete one is dropped.
    const std::size_t align = info.channels * 2u;
    std::vector<unsigned char> bytes(static_cast<std::size_t>(maxFrames) * align);
    const std::size_t got = f.Read(bytes.data(), bytes.size()) / align;
    samples.resize(got * info.channels);
    // The low byte comes first whatever the machine's own order: 0x00 0x80 joins to 0x8000, which
    // is stored as -32768.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return got;
}

bool LoadWaveFile(MGFunctionTable& table, const std::string& fileName, SWWaveFileInfo* infoOut,
                  std::uint32_t* filled) {
    if (filled) *filled = 0;
    SWWaveFileInfo local;
    SWWaveFileInfo& info = infoOut ? *infoOut : local;
    if (!ReadWaveFileInfo(fileName, info)) return false;

    const std::uint32_t count = table.GetCount();
    float* points = table.Points();
    std::uint32_t made = 0;
    if (info.channels <= 2 && info.frames > 0) {
        const bool stereo = info.channels == 2;
        const double r = info.sampleRate / MGSampleRate;
        std::vector<std::int16_t> s;
        if (r == 1.0) {
            const std::uint64_t got = ReadWaveFrames(fileName, info, std::min<std::uint64_t>(info.frames, count), s);
            made = static_cast<std::uint32_t>(got);
            for (std::uint32_t j = 0; j < made; ++j)
                points[j] = stereo ? (float(s[2 * j]) * kScale + float(s[2 * j + 1]) * kScale) * kStereoMix
                                   : float(s[j]) * kScale;
        } else {
            // For 1024 entries at r = 0.5 this asks for 514 frames; the last entry lies at 511.5
            // and needs frames 511 and 512.
            const double wanted = std::trunc(double(count) * r) + 2.0;
            const std::uint64_t frames =
                wanted < double(info.frames) ? static_cast<std::uint64_t>(wanted) : info.frames;
            const std::uint64_t got = ReadWaveFrames(fileName, info, frames, s);
            if (got > 0) {
                // Those 514 frames would make 1028 entries, hence the cap at count; 100 frames at
                // r = 2 make only 50.
                made = static_cast<std::uint32_t>(std::min<double>(std::trunc(double(got) / r), count));
                const std::uint64_t last = got - 1;
                auto at = [&](std::uint64_t i, unsigned ch) -> double {
                    return s[static_cast<std::size_t>(i * info.channels + ch)];
                };
                double p = 0.0;
                for (std::uint32_t j = 0; j < made; ++j, p += r) {
                    // At the end the last frame read stands for the next.
                    const std::uint64_t i = std::min<std::uint64_t>(static_cast<std::uint64_t>(p), last);
                    const std::uint64_t next = std::min<std::uint64_t>(i + 1, last);
                    const double f = p - double(i);
                    auto lerp = [&](unsigned ch) { return at(i, ch) + (at(next, ch) - at(i, ch)) * f; };
                    points[j] = stereo ? static_cast<float>((lerp(0) + lerp(1)) * (1.0 / 32768.0) * 0.76)
                                       : static_cast<float>(lerp(0) * (1.0 / 32768.0));
                }
            }
        }
    }
    // Runs to count inclusive, because the guard point lies one past the last entry.
    for (std::uint32_t j = made; j <= count; ++j) points[j] = 0.0f;
    if (filled) *filled = made;
    return true;
}
