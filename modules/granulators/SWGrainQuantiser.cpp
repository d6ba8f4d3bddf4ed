#include "modules/granulators/SWGrainQuantiser.h"

#include <algorithm>
#include <cmath>

#include "modules/common/SWTickWalker.h"
#include "modules/granulators/SWRangeGenerator.h"

namespace {
// A start further away than this (a document's huge grid) waits here instead: about six hours.
constexpr double kLatestStart = 1 << 30;
}  // namespace

void SWGrainQuantiser::Setup(const SWTickWalker& clock, double amount, std::int32_t clocks) {
    amount_ = SWGrainValue::Fraction(amount);
    active_ = clock.IsRunning() && clock.IsUsable() && amount_ > 0.0 && clocks > 0;
    if (!active_) return;
    const double s = clock.GetSamplesPerTick();
    grid_ = clocks * s;
    first_ = s * static_cast<double>(clocks - SWTickWalker::Modulo(clock.FirstTick(), clocks)) + clock.FirstOffset();
}

std::int32_t SWGrainQuantiser::Start(std::int32_t w) const {
    if (!active_) return w;
    // The first of first, first + grid, first + 2 grid, ... that is not below w.
    double c = first_;
    if (w > c) c += std::ceil((w - c) / grid_) * grid_;
    return static_cast<std::int32_t>(std::min(std::trunc(w + (c - w) * amount_), kLatestStart));
}
