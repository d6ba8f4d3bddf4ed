/*
 * Lays out patch boxes and decides what a point or a rubber band touches. Port i takes a column 20
 * px wide starting 2 px inside the box; tabs, highlights, line ends and the hit test each repeat
 * that spacing, so they must change together. NodeHitTest counts the left and top edges as inside
 * the box, but not the right and bottom ones.
 */
#include "controls/PatcherGeometry.h"

#include <algorithm>
#include <cstdint>

namespace kw {

TSize NodeSize(TSize caption, int inlets, int outlets) {
    int ports = std::max(inlets, outlets);
    return {std::max(caption.cx + 14, 20 * ports + 4), caption.cy + 14};
}

NodeHit NodeHitTest(const TRect& n, int inlets, int outlets, int x, int y) {
    if (!(n.Left <= x && x < n.Right && n.Top <= y && y < n.Bottom)) return {};
    // The truncation gives the two columns at the left edge (-2 and -1 before the division) to
    // port 0; x = Left + 45 gives port 2.
    int index = (x - n.Left - 2) / 20;  // truncates toward zero
    // The top strip is tested first, so it wins over the bottom one in a box too low to hold both.
    if (y <= n.Top + 5) return index < inlets ? NodeHit{NodePart::Inlet, index} : NodeHit{NodePart::Body, -1};
    if (y >= n.Bottom - 5) return index < outlets ? NodeHit{NodePart::Outlet, index} : NodeHit{NodePart::Body, -1};
    return {NodePart::Body, -1};
}

TRect InletTab(const TRect& n, int i) { return {n.Left + 2 + 20 * i, n.Top + 1, n.Left + 20 + 20 * i, n.Top + 6}; }
TRect OutletTab(const TRect& n, int i) { return {n.Left + 4 + 20 * i, n.Bottom - 4, n.Left + 20 + 20 * i, n.Bottom}; }
TRect InletHighlight(const TRect& n, int i) {
    return {n.Left + 6 + 20 * i, n.Top + 1, n.Left + 19 + 20 * i, n.Top + 5};
}
TRect OutletHighlight(const TRect& n, int i) {
    return {n.Left + 6 + 20 * i, n.Bottom - 5, n.Left + 19 + 20 * i, n.Bottom - 1};
}
// Line ends lie just outside the box: one row above it for an inlet, and at Bottom, the first row
// below it, for an outlet.
TPoint InletPoint(const TRect& n, int i) { return {n.Left + 12 + 20 * i, n.Top - 1}; }
TPoint OutletPoint(const TRect& n, int i) { return {n.Left + 12 + 20 * i, n.Bottom}; }

bool ConnectionHitTest(TPoint s, TPoint e, int x, int y) {
    int x0 = s.x, y0 = s.y, x1 = e.x, y1 = e.y;
    bool inBand = (y0 < y1 && y0 - 2 < y && y < y1 + 2) || (y1 - 2 < y && y < y0 + 2);
    if (!inBand) return false;
    int lo, hi;
    if (y1 > y0) {
        // The line is evaluated two rows above and below y, which widens the span on shallow
        // lines: from (0, 0) to (100, 10) at y = 5 the x values are 30 and 70, so 28 to 72 is a
        // hit.
        float slope = static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0);
        int xa = static_cast<int>(static_cast<float>(x0) + static_cast<float>(y - y0 - 2) * slope);
        int xb = static_cast<int>(static_cast<float>(x0) + static_cast<float>(y - y0 + 2) * slope);
        lo = std::min(xa, xb) - 2;
        hi = std::max(xa, xb) + 2;
    } else {
        // Level lines land here too, which keeps the slope above from dividing by zero.
        lo = std::min(x0, x1);
        hi = std::max(x0, x1);
    }
    return lo <= x && x <= hi;
}

bool ConnectionMayShow(TPoint s, TPoint e, const TRect& area) {
    // The pixels from 2 before to 2 after the ends, more than a 2-px pen reaches; in 64 bits,
    // so that no end, however far out, overflows.
    const std::int64_t l = std::int64_t(std::min(s.x, e.x)) - 2, r = std::int64_t(std::max(s.x, e.x)) + 2;
    const std::int64_t t = std::int64_t(std::min(s.y, e.y)) - 2, b = std::int64_t(std::max(s.y, e.y)) + 2;
    return l < area.Right && r >= area.Left && t < area.Bottom && b >= area.Top;
}

bool BandSelects(const TRect& n, int x0, int y0, int x1, int y1) {
    // Sorting the corners lets the band be dragged in any direction.
    TRect band{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    TRect out;
    return IntersectRect(out, n, band);
}

TRect ContentRange(const std::vector<TRect>& nodes) {
    // front() below needs at least one node.
    if (nodes.empty()) return {};
    TRect u = nodes.front();
    for (const TRect& r : nodes) u = UnionRect(u, r);
    return u.Inflated(3, 3);
}

}  // namespace kw
