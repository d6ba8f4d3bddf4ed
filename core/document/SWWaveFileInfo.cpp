#include "core/document/SWWaveFileInfo.h"

#include "platform/files/RiffWalker.h"

bool ReadWaveFileInfo(const std::string& fileName, SWWaveFileInfo& info) {
    info = SWWaveFileInfo{};
    plat::BinaryFile f;
    if (!f.Open(fileName, plat::BinaryFile::Mode::Read)) return false;
    plat::RiffWalker w(f);
    if (!w.Begin("WAVE")) return false;
    plat::RiffChunk c;
    bool haveFormat = false;
    std::uint16_t channels = 0;
    std::uint32_t rate = 0;
    while (w.Next(c)) {
        if (c.Is("fmt ")) {
            std::uint16_t format, align, bits;
            std::uint32_t bytesPerSec;
            if (c.size < 16 || !f.ReadU16(format) || !f.ReadU16(channels) || !f.ReadU32(rate) ||
                !f.ReadU32(bytesPerSec) || !f.ReadU16(align) || !f.ReadU16(bits))
                return false;
            // A zero channel count or rate would divide by zero in every reader.
            if (format != 1 || bits != 16 || channels == 0 || rate == 0) return false;
            haveFormat = true;
        } else if (c.Is("data")) {
            if (!haveFormat) return false;
            info.sampleRate = rate;
            info.channels = channels;
            info.frames = static_cast<unsigned>(c.available / (channels * 2u));
            info.dataOffset = c.dataOffset;
            info.valid = true;
            return true;
        }
    }
    return false;
}
