#pragma once
// The one conversion of signal samples to 16-bit device and file samples: x 32767,
// truncated toward zero, held within +-32767 (so -32768 never appears). The device
// output, SoundOut's recorder and the export all use it, so they write the same bits.
#include <cstdint>

inline std::int16_t SWPcmFromSample(float x) {
    const float v = x * 32767.0f;
    if (!(v == v)) return 0;  // NaN: converting it would be undefined
    if (v >= 32767.0f) return 32767;
    if (v <= -32767.0f) return -32767;
    return static_cast<std::int16_t>(static_cast<int>(v));
}

// The other way: a 16-bit sample as a signal sample (x 2^-15).
inline float SWSampleFromPcm(std::int16_t s) { return static_cast<float>(s) * (1.0f / 32768.0f); }
