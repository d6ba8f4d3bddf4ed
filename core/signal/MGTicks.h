#pragma once
#include <cstdint>

// Tick arithmetic that stays right for negative positions (an export pre-roll starts
// before 0): the floored quotient and the modulo that goes with it, for n > 0.
inline int64_t MGTickDivide(int64_t tick, int64_t n) {
    const int64_t q = tick / n;
    return (tick % n != 0 && tick < 0) ? q - 1 : q;
}
inline int64_t MGTickModulo(int64_t tick, int64_t n) {
    const int64_t r = tick % n;
    return r < 0 ? r + n : r;
}
