#pragma once
// Wave files that the module tests write themselves: 16-bit PCM of any rate and channel
// count, whose sample of frame i and channel c is f(i, c).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/document/SWWaveOutFile.h"

namespace testkit {

template <typename F>
std::string WriteWave(const std::string& path, int rate, int channels, unsigned frames, F f) {
    std::vector<std::int16_t> s(std::size_t(frames) * unsigned(channels));
    for (unsigned i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c) s[std::size_t(i) * unsigned(channels) + unsigned(c)] = std::int16_t(f(i, c));
    SWWaveOutFile w(path, rate, channels, true);
    w.Write(s.data(), frames);
    return path;
}

// A file whose header promises frames but whose data stops after kept whole frames and half
// of the next one.
template <typename F>
std::string WriteTruncatedWave(const std::string& path, int rate, int channels, unsigned frames, unsigned kept, F f) {
    WriteWave(path, rate, channels, frames, f);
    std::filesystem::resize_file(path, 44 + std::uintmax_t(kept) * unsigned(channels) * 2 + 1);
    return path;
}

}  // namespace testkit
