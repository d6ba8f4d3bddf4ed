#pragma once
// The step patterns of the sequencers' editors: one bit a step in an int
// property, bit k for step k, over a pattern of `steps` bits (32 for the drum
// machine, whose step 31 is the sign bit; 16 for the bass line).
#include <cstdint>

namespace patternbits {

inline std::uint32_t Mask(int steps) { return steps >= 32 ? 0xffffffffu : (1u << steps) - 1u; }

inline bool Has(std::int32_t pattern, int step) { return (static_cast<std::uint32_t>(pattern) >> step & 1u) != 0; }

inline std::int32_t Toggle(std::int32_t pattern, int step) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern) ^ (1u << step));
}

// One step earlier: step k + 1 moves to step k, step 0 to the last step. Bits
// beyond the pattern are dropped.
inline std::int32_t RotateEarlier(std::int32_t pattern, int steps) {
    const std::uint32_t p = static_cast<std::uint32_t>(pattern) & Mask(steps);
    return static_cast<std::int32_t>(((p >> 1) | (p << (steps - 1))) & Mask(steps));
}

// One step later: step k moves to step k + 1, the last step to step 0.
inline std::int32_t RotateLater(std::int32_t pattern, int steps) {
    const std::uint32_t p = static_cast<std::uint32_t>(pattern) & Mask(steps);
    return static_cast<std::int32_t>(((p << 1) | (p >> (steps - 1))) & Mask(steps));
}

}  // namespace patternbits
