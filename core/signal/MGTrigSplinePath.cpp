#include "core/signal/MGTrigSplinePath.h"

#include <charconv>
#include <cmath>

#include "core/signal/PropertyText.h"

namespace {

constexpr size_t kMaxNumbers = 2 * MGTrigSplinePath::kMaxPoints;

// Numbers as strtod reads them in the C locale (blanks and a '+' before them allowed),
// separated by commas, blanks allowed after them too. The first kMaxNumbers go into out
// (which may be null); the whole text is checked. -1 for a text that is not such a list,
// else how many numbers it holds. Allocates nothing: the audio thread sets paths.
long ParseNumbers(std::string_view text, double* out) {
    const char* p = text.data();
    const char* end = p + text.size();
    long count = 0;
    for (;;) {
        while (p < end && proptext::IsBlank(*p)) ++p;
        if (p < end && *p == '+') ++p;
        double v = 0.0;
        const auto r = std::from_chars(p, end, v);
        // The points are floats: a number beyond them is refused like one that does not read.
        if (r.ec != std::errc() || !std::isfinite(static_cast<float>(v))) return -1;
        if (out && size_t(count) < kMaxNumbers) out[count] = v;
        ++count;
        p = r.ptr;
        while (p < end && proptext::IsBlank(*p)) ++p;
        if (p == end) return count;
        if (*p != ',') return -1;
        ++p;
    }
}

}  // namespace

MGTrigSplinePath::MGTrigSplinePath(int32_t resolution)
    : resolution_(resolution < 1 ? 1 : resolution),
      sampleCount_(resolution_),
      xs_(new float[size_t(resolution_) + 1]()),
      ys_(new float[size_t(resolution_) + 1]()) {
    for (int i = 0; i <= kBasisSteps; ++i) {
        const double t = static_cast<float>(static_cast<double>(i) / kBasisSteps) * 1.5707963;
        const float c = static_cast<float>(std::cos(t));
        const float s = static_cast<float>(std::sin(t));
        basis_[0][i] = c * 0.5f * (c - 1.0f);
        basis_[1][i] = s * 0.5f * (s + 1.0f);
        basis_[2][i] = c * 0.5f * (c + 1.0f);
        basis_[3][i] = s * 0.5f * (s - 1.0f);
    }
}

bool MGTrigSplinePath::IsPointText(std::string_view text) {
    const long count = ParseNumbers(text, nullptr);
    return count >= 2 * kMinPoints && count % 2 == 0;
}

bool MGTrigSplinePath::SetPoints(std::string_view text) {
    double v[kMaxNumbers];
    const long count = ParseNumbers(text, v);
    if (count < 0 || count % 2 != 0) return false;
    int32_t n = static_cast<int32_t>(count / 2 < kMaxPoints ? count / 2 : kMaxPoints);
    if (n < kMinPoints || n > resolution_) return false;

    const int32_t per = resolution_ / n;
    sampleCount_ = n * per;
    auto px = [&](int32_t q) { return static_cast<float>(v[size_t(((q % n) + n) % n) * 2]); };
    auto py = [&](int32_t q) { return static_cast<float>(v[size_t(((q % n) + n) % n) * 2 + 1]); };
    // Segment q starts at P[q-2] and runs towards P[q-1], so the path visits
    // P[n-2], P[n-1], P[0], ... in that order.
    for (int32_t q = 0; q < n; ++q) {
        const float ax = px(q - 3), ay = py(q - 3), bx = px(q - 2), by = py(q - 2);
        const float cx = px(q - 1), cy = py(q - 1), dx = px(q), dy = py(q);
        for (int32_t l = 0; l < per; ++l) {
            const int idx = static_cast<int>(kBasisSteps - static_cast<double>(l) / per * kBasisSteps);
            const float w0 = basis_[0][idx], w1 = basis_[1][idx], w2 = basis_[2][idx], w3 = basis_[3][idx];
            xs_[q * per + l] = w0 * ax + w1 * bx + w2 * cx + w3 * dx;
            ys_[q * per + l] = w0 * ay + w1 * by + w2 * cy + w3 * dy;
        }
    }
    xs_[sampleCount_] = xs_[0];
    ys_[sampleCount_] = ys_[0];
    return true;
}

MGTrigSplinePath::Point MGTrigSplinePath::Evaluate(double position) const {
    position -= std::floor(position / period_) * period_;
    if (!(position >= 0.0 && position < period_)) position = 0.0;  // NaN, or rounding at the top

    const float a = static_cast<float>(position / period_ * sampleCount_);
    int32_t k = static_cast<int32_t>(a);
    float frac = a - static_cast<float>(k);
    if (k >= sampleCount_) {  // single-precision rounding reached the end: that is the start
        k = 0;
        frac = 0.0f;
    }
    float x = xs_[k] + (xs_[k + 1] - xs_[k]) * frac;
    float y = ys_[k] + (ys_[k + 1] - ys_[k]) * frac;
    if (x > -0.001 && x < 0.001) x = 0.0f;
    if (y > -0.001 && y < 0.001) y = 0.0f;

    double angle;
    if (x != 0.0f)
        angle = std::atan(static_cast<double>(y) / x);
    else
        angle = y > 0.0f ? 1.5 * 3.1415926 : 0.5 * 3.1415926;
    double radius = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y);
    if (x <= 0.0f) radius = -radius;

    angle += rotation_;
    const float r = static_cast<float>(radius * scale_);
    float ox = static_cast<float>(r * std::cos(angle) + centreX_);
    float oy = static_cast<float>(r * std::sin(angle) + centreY_);
    if (std::fabs(ox) < 1e-6) ox = 0.0f;
    if (std::fabs(oy) < 1e-6) oy = 0.0f;
    return {ox, oy};
}
