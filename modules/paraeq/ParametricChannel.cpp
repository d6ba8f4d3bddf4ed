#include "modules/paraeq/ParametricChannel.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The work of a block is written once (ParametricKernel.inc) and compiled twice: plainly,
// and for processors with four-double vectors, where it takes about half the instructions.
// Both give the same samples.

namespace {

typedef double V4 __attribute__((vector_size(32)));
typedef float F4 __attribute__((vector_size(16)));

namespace plain {

// t rounded to floats, and back to doubles.
[[gnu::always_inline]] inline void RoundToFloat(const V4& t, F4& rounded, V4& y) {
    rounded = __builtin_convertvector(t, F4);
    y = __builtin_convertvector(rounded, V4);
}
// {next, y0, y1, y2}.
[[gnu::always_inline]] inline void ShiftIn(const V4& y, double next, V4& x) {
    x = __builtin_shufflevector(y, y, 0, 0, 1, 2);
    x[0] = next;
}

#include "modules/paraeq/ParametricKernel.inc"

}  // namespace plain

#if defined(__x86_64__)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace wide {

[[gnu::always_inline]] inline void RoundToFloat(const V4& t, F4& rounded, V4& y) {
    rounded = (F4)_mm256_cvtpd_ps((__m256d)t);
    y = (V4)_mm256_cvtps_pd((__m128)rounded);
}
[[gnu::always_inline]] inline void ShiftIn(const V4& y, double next, V4& x) {
    x = (V4)_mm256_blend_pd(_mm256_permute4x64_pd((__m256d)y, 0x90), _mm256_set1_pd(next), 1);
}

#include "modules/paraeq/ParametricKernel.inc"

}  // namespace wide
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

using RunFunction = void (*)(SWParametricChannel&, const float*, const float*, float*);

#if defined(__x86_64__)
RunFunction Best() { return __builtin_cpu_supports("avx2") ? wide::RunBlock : plain::RunBlock; }
#else
RunFunction Best() { return plain::RunBlock; }
#endif

}  // namespace

void SWParametricChannel::Run(const float* in, const float* dither, float* out) {
    static const RunFunction run = Best();
    run(*this, in, dither, out);
}

void SWParametricChannel::RunPortable(const float* in, const float* dither, float* out) {
    plain::RunBlock(*this, in, dither, out);
}

void SWParametricChannel::CopyCoefficients(const SWParametricChannel& other) {
    auto copy = [](auto& to, const auto& from) {
        const float x1 = to.x1, x2 = to.x2, y1 = to.y1, y2 = to.y2;
        to = from;
        to.x1 = x1, to.x2 = x2, to.y1 = y1, to.y2 = y2;
    };
    copy(bp1, other.bp1);
    copy(bp2, other.bp2);
    copy(lowShelf, other.lowShelf);
    copy(highShelf, other.highShelf);
}

void SWParametricChannel::ClearIfNotFinite() {
    const float m[] = {dcBlocker.x1, dcBlocker.y1, highShelf.x2, highShelf.y1, highShelf.y2, lowShelf.y1,
                       lowShelf.y2,  bp1.y1,       bp1.y2,       bp2.y1,       bp2.y2};
    bool finite = true;
    for (float v : m) finite = finite && std::isfinite(v);
    // All together: each stage's input memory is the stage before's output memory.
    if (!finite) Clear();
}

void SWParametricChannel::Clear() {
    dcBlocker = MGDCBlocker{};
    for (SWPeakingSection* s : {&bp1, &bp2}) s->x1 = s->x2 = s->y1 = s->y2 = 0.0f;
    for (SWShelfSection* s : {&lowShelf, &highShelf}) s->x1 = s->x2 = s->y1 = s->y2 = 0.0f;
}
