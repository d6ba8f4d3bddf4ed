/*
 * Loads a mono or stereo wave file into 16-bit samples, or returns null when nothing usable is
 * read.
 */
#include "modules/common/SWPcmSample.h"

#include <algorithm>

#include "core/document/LoadWaveFile.h"
#include "core/document/SWWaveFileInfo.h"
#include "core/signal/MGSignal.h"

std::unique_ptr<SWSampleData> SWPcmSample::Load(const std::string& path) {
    SWWaveFileInfo info;
    if (path.empty() || !ReadWaveFileInfo(path, info)) return nullptr;
    // More channels than two would be read as one interleaved mess.
    if (info.channels < 1 || info.channels > 2 || info.frames == 0) return nullptr;
    auto sample = std::make_unique<SWPcmSample>();
    const std::uint64_t got = ReadWaveFrames(path, info, std::min(info.frames, kMaxFrames), sample->samples);
    if (got == 0) return nullptr;
    sample->frames = static_cast<std::uint32_t>(got);
    sample->channels = info.channels;
    sample->rateRatio = info.sampleRate / MGSampleRate;
    std::vector<std::int16_t>& s = sample->samples;
    // One extra frame, a copy of the first, follows the last but is not counted in frames: stereo
    // 1, 2, 3, 4 becomes 1, 2, 3, 4, 1, 2.
    s.resize(s.size() + info.channels);
    std::copy_n(s.begin(), info.channels, s.end() - info.channels);
    return sample;
}
