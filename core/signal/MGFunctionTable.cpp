/*
 * Fills a table of count_ points plus one guard point after them. AddSine and Normalize copy the
 * first point into the guard, the two curves compute it as their end value, and ReadRaw16 leaves
 * it as it was, so its caller has to set it.
 */
#include "core/signal/MGFunctionTable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/files/BinaryFile.h"

MGFunctionTable::MGFunctionTable(uint32_t count) : count_(count), points_(new float[size_t(count) + 1]()) {}

void MGFunctionTable::Clear() { std::fill_n(points_.get(), size_t(count_) + 1, 0.0f); }

void MGFunctionTable::SetGuardFromStart() { points_[count_] = points_[0]; }

void MGFunctionTable::SetGuardFromEnd() {
    if (count_ > 0) points_[count_] = points_[count_ - 1];
}

// Adds to what the points already hold, so repeated calls sum partials. With count_ 4, one cycle
// and phase 0, the points gain about 0, 1, 0 and -1 times amplitude, each plus offset.
void MGFunctionTable::AddSine(double cycles, double amplitude, double phaseDegrees, double offset) {
    const double phase = phaseDegrees * (1.0 / 180) * 3.1415926;
    for (uint32_t i = 0; i < count_; ++i) {
        const double x = static_cast<double>(i) / count_ * 3.1415926 * 2 * cycles + phase;
        points_[i] = static_cast<float>(points_[i] + (std::sin(x) * amplitude + offset));
    }
    SetGuardFromStart();
}

void MGFunctionTable::Normalize(double peak) {
    float m = 0.0f;
    for (uint32_t i = 0; i < count_; ++i) m = std::max(m, std::fabs(points_[i]));
    // An all-zero table stays zero instead of dividing by its peak.
    const float factor = m == 0.0f ? 0.0f : static_cast<float>(peak / m);
    for (uint32_t i = 0; i < count_; ++i) points_[i] *= factor;
    SetGuardFromStart();
}

void MGFunctionTable::MakeEqualPowerCurve() {
    for (uint32_t i = 0; i <= count_; ++i) {
        // x runs from 0 to a quarter turn: the curve starts at 1, is about 1 again halfway, and
        // ends near 0 in the guard.
        const double x = static_cast<float>(static_cast<double>(i) / count_) * 1.5707963;
        points_[i] = static_cast<float>(std::sin(x + 0.785398163) * (std::cos(x) * 1.41421356));
    }
}

void MGFunctionTable::MakeSquareRootCurve() {
    for (uint32_t i = 0; i <= count_; ++i)
        points_[i] = static_cast<float>(std::sqrt(static_cast<double>(i) / count_));
}

bool MGFunctionTable::ReadRaw16(const std::string& path, int64_t startFrame, int channel, int channelCount,
                                int64_t dataOffset) {
    // A wave file has at most 65535 channels.
    if (channelCount < 1 || channelCount > 65535 || channel < 0 || channel >= channelCount || startFrame < 0 ||
        dataOffset < 0)
        return false;
    plat::BinaryFile f;
    if (!f.Open(path, plat::BinaryFile::Mode::Read)) return false;
    const int64_t frameBytes = int64_t(channelCount) * 2;
    const bool placed = f.Seek(static_cast<uint64_t>(dataOffset + startFrame * frameBytes));

    // Whole frames only: a short frame at the end of the file is not data.
    uint32_t i = 0;
    if (placed) {
        // A frame can be wider than the 65536-byte chunk (65535 channels take 131070 bytes), so at
        // least one frame is read at a time.
        const size_t chunkFrames = std::max<size_t>(1, 65536 / size_t(frameBytes));
        std::vector<unsigned char> chunk(chunkFrames * size_t(frameBytes));
        while (i < count_) {
            const size_t want = std::min<size_t>(chunkFrames, count_ - i);
            // The division drops a partial frame: 10 bytes of 4-byte frames count as 2.
            const size_t got = f.Read(chunk.data(), want * size_t(frameBytes)) / size_t(frameBytes);
            for (size_t k = 0; k < got; ++k) {
                const unsigned char* p = &chunk[k * size_t(frameBytes) + size_t(channel) * 2];
                // Low byte first; -32768 becomes -1.0 and 32767 stays just below 1.0.
                const int16_t v = static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
                points_[i++] = static_cast<float>(v) * (1.0f / 32768.0f);
            }
            if (got < want) break;
        }
    }
    // After a failed seek i is still 0, so the whole table goes silent and the result is true.
    std::fill(points_.get() + i, points_.get() + count_, 0.0f);
    return true;
}
