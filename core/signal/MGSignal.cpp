#include "core/signal/MGSignal.h"

#include <algorithm>

namespace {

// Blocks are cache-line aligned so that the loops below vectorise cleanly.
struct alignas(64) Block {
    float s[MGBlockSize];
};

alignas(64) float silentSamples[MGBlockSize] = {};

float* NewBlock() { return (new Block())->s; }  // value-initialised: zero

}  // namespace

constexpr MGSignal::MGSignal(SilentTag) : s_(silentSamples) {}

struct MGSilentSignalAccess {
    static constexpr MGSignal::SilentTag tag{};
};

constinit const MGSignal MGSilentSignal{MGSilentSignalAccess::tag};

MGSignal::MGSignal() : s_(NewBlock()) {}

MGSignal::MGSignal(float fill) : s_(NewBlock()) { Fill(fill); }

MGSignal::MGSignal(const MGSignal& other) : s_(NewBlock()) { Copy(other); }

MGSignal::~MGSignal() {
    if (s_ != silentSamples) delete reinterpret_cast<Block*>(s_);
}

MGSignal& MGSignal::Copy(const MGSignal& a) {
    if (&a != this) std::copy_n(a.s_, MGBlockSize, s_);
    return *this;
}

MGSignal& MGSignal::Fill(float k) {
    std::fill_n(s_, MGBlockSize, k);
    return *this;
}

MGSignal& MGSignal::Add(const MGSignal& a) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] += a.s_[i];
    return *this;
}

MGSignal& MGSignal::AddScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] += k;
    return *this;
}

MGSignal& MGSignal::Subtract(const MGSignal& a) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] -= a.s_[i];
    return *this;
}

MGSignal& MGSignal::SubtractScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] -= k;
    return *this;
}

MGSignal& MGSignal::Multiply(const MGSignal& a) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] *= a.s_[i];
    return *this;
}

MGSignal& MGSignal::Scale(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] *= k;
    return *this;
}

MGSignal& MGSignal::Divide(const MGSignal& a) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] /= a.s_[i];
    return *this;
}

MGSignal& MGSignal::DivideScalar(float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] /= k;
    return *this;
}

MGSignal& MGSignal::AddScaled(const MGSignal& a, float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] += a.s_[i] * k;
    return *this;
}

MGSignal& MGSignal::AddProduct(const MGSignal& a, const MGSignal& b) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] += a.s_[i] * b.s_[i];
    return *this;
}

MGSignal& MGSignal::SetScaled(const MGSignal& a, float k) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] = a.s_[i] * k;
    return *this;
}

MGSignal& MGSignal::SetProduct(const MGSignal& a, const MGSignal& b) {
    for (unsigned i = 0; i < MGBlockSize; ++i) s_[i] = a.s_[i] * b.s_[i];
    return *this;
}
