#pragma once
// A table of count points plus one guard point at [count], so that interpolating
// at the last point never leaves the array; with its generators.
//
// Loading a wave file into a table (resampled to the program's rate) belongs to the
// wave-file reader, which fills Points() through this interface.
#include <cstdint>
#include <memory>
#include <string>

class MGFunctionTable {
public:
    explicit MGFunctionTable(uint32_t count);  // all count + 1 points 0
    MGFunctionTable(const MGFunctionTable&) = delete;
    MGFunctionTable& operator=(const MGFunctionTable&) = delete;

    uint32_t GetCount() const { return count_; }
    float* Points() { return points_.get(); }
    const float* Points() const { return points_.get(); }
    float& operator[](uint32_t i) { return points_[i]; }
    float operator[](uint32_t i) const { return points_[i]; }

    void Clear();
    void SetGuardFromStart();  // a periodic table
    void SetGuardFromEnd();    // a one-shot table

    // Adds one sine partial (phase in degrees) plus offset to points 0 .. count - 1.
    void AddSine(double cycles, double amplitude, double phaseDegrees, double offset);
    // Scales points 0 .. count - 1 so that the largest magnitude is peak (an all-zero table stays).
    void Normalize(double peak);
    // Pan law: 1 at the start, about 1.207 at a quarter, 1 in the middle, 0 at the end.
    void MakeEqualPowerCurve();
    void MakeSquareRootCurve();

    // Reads one channel of 16-bit little-endian frames from a raw file into points
    // 0 .. count - 1, from start frame on; points past the end of the data are 0 and the
    // guard point is left as it was. False when the file cannot be read or the channel
    // does not exist (the table is then unchanged).
    bool ReadRaw16(const std::string& path, int64_t startFrame, int channel, int channelCount, int64_t dataOffset);

private:
    uint32_t count_;
    std::unique_ptr<float[]> points_;
};
