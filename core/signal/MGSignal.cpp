/*
 * Provides the storage and the sample loops of MGSignal. An ordinary signal owns one heap block
 * from construction to destruction, while MGSilentSignal points at a static block that is not
 * freed. Arithmetic between signals goes through Each or Each2, which choose a loop by whether the
 * target is also an input. Operations that change samples work in place and return the signal, so
 * calls can be chained.
 */
#include "core/signal/MGSignal.h"

#include <algorithm>
#include <bit>

namespace {

// Blocks are cache-line aligned so that the loops below vectorise cleanly.
struct alignas(64) Block {
    float s[MGBlockSize];
};

// Not const because s_ is a plain float*. The address also tells the destructor that this block
// did not come from the heap.
alignas(64) float silentSamples[MGBlockSize] = {};

float* NewBlock() { return (new Block())->s; }  // value-initialised: zero

}  // namespace

constexpr MGSignal::MGSignal(SilentTag) : s_(silentSamples) {}

// Being a friend, it can name the private SilentTag and supply the value that selects the
// constructor above.
struct MGSilentSignalAccess {
    static constexpr MGSignal::SilentTag tag{};
};

constinit const MGSignal MGSilentSignal{MGSilentSignalAccess::tag};

MGSignal::MGSignal() : s_(NewBlock()) {}

MGSignal::MGSignal(float fill) : s_(NewBlock()) { Fill(fill); }

// A copy gets its own block even from MGSilentSignal, so writing to it leaves the shared zeros
// alone.
MGSignal::MGSignal(const MGSignal& other) : s_(NewBlock()) { Copy(other); }

MGSignal::~MGSignal() {
    // s is the first member of Block, so both have the same address. Deleting as Block matches the
    // type and alignment that new used.
    if (s_ != silentSamples) delete reinterpret_cast<Block*>(s_);
}

namespace {

// The block loops vectorise only when the compiler knows the blocks apart; an operation of a
// signal on itself (s.Add(s)) takes the plain loop instead.
template <class F>
void EachApart(float* __restrict d, const float* __restrict a, F f) {
    for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = f(d[i], a[i]);
}

template <class F>
void Each(float* d, const float* a, F f) {
    // Two blocks are either the same or fully separate. The same block passed twice would break
    // the __restrict promise, which is undefined behaviour.
    if (d != a) return EachApart(d, a, f);
    for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = f(d[i], a[i]);
}

template <class F>
void EachApart2(float* __restrict d, const float* __restrict a, const float* __restrict b, F f) {
    for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = f(d[i], a[i], b[i]);
}

template <class F>
void Each2(float* d, const float* a, const float* b, F f) {
    // a == b needs no test: both are only read, which __restrict permits.
    if (d != a && d != b) return EachApart2(d, a, b, f);
    for (unsigned i = 0; i < MGBlockSize; ++i) d[i] = f(d[i], a[i], b[i]);
}

}  // namespace

MGSignal& MGSignal::Copy(const MGSignal& a) {
    if (&a != this) std::copy_n(a.s_, MGBlockSize, s_);
    return *this;
}

MGSignal& MGSignal::Fill(float k) {
    std::fill_n(s_, MGBlockSize, k);
    return *this;
}

MGSignal& MGSignal::Add(const MGSignal& a) {
    Each(s_, a.s_, [](float t, float x) { return t + x; });
    return *this;
}

MGSignal& MGSignal::AddScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] += k;
    return *this;
}

MGSignal& MGSignal::Subtract(const MGSignal& a) {
    Each(s_, a.s_, [](float t, float x) { return t - x; });
    return *this;
}

MGSignal& MGSignal::SubtractScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] -= k;
    return *this;
}

MGSignal& MGSignal::Multiply(const MGSignal& a) {
    Each(s_, a.s_, [](float t, float x) { return t * x; });
    return *this;
}

// k is passed by value, so s.Scale(s[0]) uses the old first sample throughout.
MGSignal& MGSignal::Scale(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] *= k;
    return *this;
}

// A zero in a gives an infinity, or NaN for 0 / 0, which AllFinite then reports.
MGSignal& MGSignal::Divide(const MGSignal& a) {
    Each(s_, a.s_, [](float t, float x) { return t / x; });
    return *this;
}

MGSignal& MGSignal::DivideScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] /= k;
    return *this;
}

MGSignal& MGSignal::AddScaled(const MGSignal& a, float k) {
    Each(s_, a.s_, [k](float t, float x) { return t + x * k; });
    return *this;
}

MGSignal& MGSignal::AddProduct(const MGSignal& a, const MGSignal& b) {
    Each2(s_, a.s_, b.s_, [](float t, float x, float y) { return t + x * y; });
    return *this;
}

// The old sample is ignored, yet the target may be its own input: s.SetScaled(s, 2) doubles s.
MGSignal& MGSignal::SetScaled(const MGSignal& a, float k) {
    Each(s_, a.s_, [k](float, float x) { return x * k; });
    return *this;
}

MGSignal& MGSignal::SetProduct(const MGSignal& a, const MGSignal& b) {
    Each2(s_, a.s_, b.s_, [](float, float x, float y) { return x * y; });
    return *this;
}

bool MGSignal::AllFinite() const {
    // On the bits, so the loop vectorises: an exponent of all ones is a NaN or an infinity.
    uint32_t bad = 0;
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        // The mask drops sign and fraction: 1.0f leaves 0x3f800000 and passes, while either
        // infinity leaves 0x7f800000.
        const uint32_t e = std::bit_cast<uint32_t>(s_[i]) & 0x7f800000u;
        // Results are collected without an early exit, which would hinder vectorising.
        bad |= e == 0x7f800000u;
    }
    return bad == 0;
}
