#include "controls/TilePattern.h"

#include <cmath>
#include <cstdint>

namespace kw {
namespace {
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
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
    const int shift = TileRowShift(w, pct);
    // Raised whole tiles at a time to the last grid row and column that still
    // reach into the client area (in one step, however far the content scrolled).
    std::int64_t y = origin.y;
    if (y + h < 0) y += FloorDiv(-y - 1, h) * h;
    std::int64_t x = origin.x;
    if (x + w < 0) x += FloorDiv(-x - 1, w) * w;
    for (; y < height; y += h) {
        rows.push_back({static_cast<int>(x), static_cast<int>(y)});
        x += shift;
        if (x > 0) x -= w;
    }
    return rows;
}

}  // namespace kw
