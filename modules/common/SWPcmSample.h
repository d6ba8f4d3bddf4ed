#pragma once
// A wave file's 16-bit samples as they are, for the players that read a file at their own
// rate: mono or stereo, interleaved, with the first frame copied behind the last as a guard so
// that interpolating at the last frame never leaves the samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "modules/common/SWSampleFileLoader.h"

struct SWPcmSample : SWSampleData {
    // 15 s at the program's rate.
    static constexpr std::uint32_t kMaxFrames = 661500;

    std::vector<std::int16_t> samples;  // (frames + 1) x channels, the guard frame last
    std::uint32_t frames = 0;           // whole frames read from the file, at least 1
    unsigned channels = 1;              // 1 or 2
    double rateRatio = 1.0;             // the file's rate / the program's rate

    bool IsStereo() const { return channels == 2; }

    // The first kMaxFrames frames of a 16-bit PCM wave file of one or two channels; as many as
    // the file really holds when it ends before its header says. None for any other file, for
    // one without frames, or when the memory cannot be had. A load function for SWSampleFileSlot.
    static std::unique_ptr<SWSampleData> Load(const std::string& path);
};
