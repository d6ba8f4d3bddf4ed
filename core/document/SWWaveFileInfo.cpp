/*
 * Walks a wave file's chunks up to the sample data and fills in rate, channels, frame count and
 * data offset; a refused file leaves info at its defaults.
 */
#include "core/document/SWWaveFileInfo.h"

#include "platform/files/RiffWalker.h"

bool ReadWaveFormat(plat::BinaryFile& f, SWWaveFormat& format) {
    return f.ReadU16(format.format) && f.ReadU16(format.channels) && f.ReadU32(format.sampleRate) &&
           f.ReadU32(format.bytesPerSecond) && f.ReadU16(format.blockAlign) && f.ReadU16(format.bits);
}

bool ReadWaveFileInfo(const std::string& fileName, SWWaveFileInfo& info) {
    info = SWWaveFileInfo{};
    plat::BinaryFile f;
    if (!f.Open(fileName, plat::BinaryFile::Mode::Read)) return false;
    plat::RiffWalker w(f);
    if (!w.Begin("WAVE")) return false;
    plat::RiffChunk c;
    bool haveFormat = false;
    SWWaveFormat fmt;
    while (w.Next(c)) {
        if (c.Is("fmt ")) {
            if (c.size < 16 || !ReadWaveFormat(f, fmt)) return false;
            // A zero channel count or rate would divide by zero in every reader.
            if (fmt.format != 1 || fmt.bits != 16 || fmt.channels == 0 || fmt.sampleRate == 0) return false;
            haveFormat = true;
        } else if (c.Is("data")) {
            // The frame size comes from the format chunk, so samples that arrive before it cannot
            // be counted.
            if (!haveFormat) return false;
            info.sampleRate = fmt.sampleRate;
            info.channels = fmt.channels;
            // Each frame takes two bytes per channel, and a partial last frame is dropped: 1003
            // available stereo bytes give 1003 / 4 = 250 frames.
            info.frames = static_cast<unsigned>(c.available / (fmt.channels * 2u));
            info.dataOffset = c.dataOffset;
            info.valid = true;
            return true;
        }
    }
    return false;
}
