#include "controls/TilePattern.h"

#include <cmath>
#include <cstdint>

namespace kw {
namespace {
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }
}  // namespace

int TileRowShift(int w, double pct) {
    if (w <= 0 || !std::isfinite(pct)) return 0;
    double s = std::fmod(std::trunc(w * pct / 100.0), static_cast<double>(w));
    if (s < 0) s += w;
    return static_cast<int>(s);
}

std::vector<TPoint> TileRowStarts(TPoint origin, int w, int h, double pct, int height) {
    std::vector<TPoint> rows;
    if (w <= 0 || h <= 0) return rows;
    int shift = TileRowShift(w, pct);
    // The first row at or above the client's top edge.
    std::int64_t k = FloorDiv(-static_cast<std::int64_t>(origin.y), h);
    for (std::int64_t y = origin.y + k * h; y < height; y += h, ++k) {
        std::int64_t x = FloorMod(origin.x + FloorMod(k, w) * shift, w);
        if (x > 0) x -= w;
        rows.push_back({static_cast<int>(x), static_cast<int>(y)});
    }
    return rows;
}

}  // namespace kw
