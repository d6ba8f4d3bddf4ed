#pragma once
// The format probe of 16-bit PCM wave files.
#include <cstdint>
#include <string>

struct SWWaveFileInfo {
    bool valid = false;
    double sampleRate = 0.0;
    unsigned channels = 0;
    unsigned frames = 0;  // whole frames really present in the file
    std::uint64_t dataOffset = 0;
};

// True (and info.valid) for a RIFF/WAVE file with a 16-bit PCM "fmt " chunk of
// at least one channel and a positive rate, followed by a "data" chunk.
bool ReadWaveFileInfo(const std::string& fileName, SWWaveFileInfo& info);
