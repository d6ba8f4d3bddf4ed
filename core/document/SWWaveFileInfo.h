#pragma once
// The format probe of 16-bit PCM wave files.
#include <cstdint>
#include <string>

namespace plat {
class BinaryFile;
}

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

// The fields of a "fmt " chunk as the file states them.
struct SWWaveFormat {
    std::uint16_t format = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

// Reads the first 16 bytes of a "fmt " chunk's data at the file's position;
// false when the file ends first.
bool ReadWaveFormat(plat::BinaryFile& f, SWWaveFormat& format);
