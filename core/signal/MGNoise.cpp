/*
 * Produces noise a block at a time, continuing the same sequence that Next() steps through.
 * Block() hands the current seed to a vector kernel, chosen once per process, and stores the seed
 * that comes back, so blocks and single Next() calls can be mixed on one generator. A new
 * generator takes its seed from the clock, or from a pinned time shared by the whole process.
 */
#include "core/signal/MGNoise.h"

#include <atomic>
#include <ctime>

namespace {
std::atomic<long> pinnedTime{-1};
}

uint32_t MGNoise::TimeSeed() {
    const long pinned = pinnedTime.load(std::memory_order_relaxed);
    const auto now = pinned >= 0 ? static_cast<uint32_t>(pinned) : static_cast<uint32_t>(std::time(nullptr));
    // These 15 bits land where Next() reads its sample, so time 16384 gives 0.5 x scale + offset
    // first.
    return (now & 0x7fffu) << 16;
}

long MGNoise::SetTimeForTests(long seconds) { return pinnedTime.exchange(seconds, std::memory_order_relaxed); }

// firstSeed_ copies seed, which works because seed is declared before it.
MGNoise::MGNoise(double offset_, double scale_)
    : seed(TimeSeed()), offset(offset_), scale(scale_), firstSeed_(seed) {}

namespace {

// Four lanes, each stepping four places of the sequence at a time; the samples are those of
// Next() in turn.
[[gnu::always_inline]] inline uint32_t NoiseBlock(uint32_t seed, double offset, double scale, float* d, bool add,
                                                  uint32_t mul, uint32_t inc) {
    typedef uint32_t U4 __attribute__((vector_size(16)));
    typedef int32_t I4 __attribute__((vector_size(16)));
    typedef double D4 __attribute__((vector_size(32)));
    typedef float F4 __attribute__((vector_size(16)));
    constexpr unsigned kLanes = 4;
    // With mul 3 and inc 1 the loop ends at m = 81, c = 40: seed 2 gives 202, as do the single
    // steps 7, 22, 67, 202.
    uint32_t m = 1, c = 0;  // four steps at once: seed x m + c
    for (unsigned k = 0; k < kLanes; ++k) {
        c = c * mul + inc;
        m *= mul;
    }
    U4 lane;
    uint32_t s = seed;
    for (unsigned k = 0; k < kLanes; ++k) {
        lane[k] = s;
        s = s * mul + inc;
    }
    // (v x 2^-15) x scale rounds like v x (2^-15 x scale): the first product is exact.
    const double k = scale * (1.0 / 32768.0);
    const D4 kk = {k, k, k, k};
    const D4 oo = {offset, offset, offset, offset};
    const U4 mm = {m, m, m, m};
    const U4 cc = {c, c, c, c};
    // MGBlockSize must be a multiple of four, or the last store would run past the block.
    for (unsigned i = 0; i < MGBlockSize; i += kLanes) {
        const I4 v = (I4)((lane >> 16) & 0x7fffu);
        const D4 x = __builtin_convertvector(v, D4) * kk + oo;
        F4 out;
        if (add) {
            // The sum is formed in double and rounded to float once.
            F4 was;
            __builtin_memcpy(&was, d + i, sizeof was);
            out = __builtin_convertvector(__builtin_convertvector(was, D4) + x, F4);
        } else {
            out = __builtin_convertvector(x, F4);
        }
        __builtin_memcpy(d + i, &out, sizeof out);
        lane = lane * mm + cc;
    }
    // Lane 0 has moved on to the seed just after the last sample written.
    return lane[0];
}

using NoiseFunction = uint32_t (*)(uint32_t, double, double, float*, bool, uint32_t, uint32_t);

uint32_t NoisePlain(uint32_t seed, double offset, double scale, float* d, bool add, uint32_t mul, uint32_t inc) {
    return NoiseBlock(seed, offset, scale, d, add, mul, inc);
}

#if defined(__x86_64__)
// With four-double vectors and a whole-lane multiply: the same samples, fewer instructions.
[[gnu::target("avx2")]] uint32_t NoiseWide(uint32_t seed, double offset, double scale, float* d, bool add,
                                           uint32_t mul, uint32_t inc) {
    return NoiseBlock(seed, offset, scale, d, add, mul, inc);
}
// Running the AVX2 build on a processor without it would be an illegal instruction.
NoiseFunction BestNoise() { return __builtin_cpu_supports("avx2") ? NoiseWide : NoisePlain; }
#else
NoiseFunction BestNoise() { return NoisePlain; }
#endif

}  // namespace

void MGNoise::Block(float* d, bool add) {
    static const NoiseFunction block = BestNoise();
    seed = block(seed, offset, scale, d, add, kMul, kAdd);
}
