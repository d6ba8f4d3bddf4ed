#pragma once
// The two numeric helpers on the innermost loops of table lookup and delay reading.
#include <cassert>
#include <cstdint>

// Linear interpolation in a table of count points plus a guard point at [count].
// The index must lie in 0 .. count; a whole index returns that point exactly and
// never reads the point after it, so the guard point itself can be asked for.
inline float MGInterpLookup(const float* table, float index) {
    assert(index >= 0.0f);
    const int32_t i = static_cast<int32_t>(index);
    const float f = index - static_cast<float>(i);
    if (f == 0.0f) return table[i];
    return table[i] + (table[i + 1] - table[i]) * f;
}

// The integer part of x, toward zero. Callers use x - result as an interpolation
// fraction, so rounding to nearest would be wrong.
inline int32_t MGTruncate(float x) { return static_cast<int32_t>(x); }
