/*
 * Turns a knob position into pixels: KnobAngle gives the angle, PointOnBox finds that point on the
 * ellipse inside a box, and tick lines and the pointer join points taken on boxes shrunk from the
 * same dial.
 */
#include "controls/KnobGeometry.h"

#include <cmath>

namespace kw {
namespace {
int RoundHalfUp(double v) { return static_cast<int>(v + 0.5); }
}  // namespace

// Position 0 (a = 0.25 pi) lies 0.146 of the width from the left and 0.854 of the height down;
// position 0.5 (a = pi) is the top centre.
PointD PointOnBox(double a, const TRect& b) {
    return {b.Left + b.Width() * (std::sin(a + kPi) + 1) / 2, b.Top + b.Height() * (std::cos(a) + 1) / 2};
}

TRect Shrink(const TRect& b, int n) { return {b.Left + n, b.Top + n, b.Right - n, b.Bottom - n}; }

TRect DialSquare(int w, int h) {
    if (w > h) return Bounds((w - h) / 2, 0, h, h);
    return Bounds(0, (h - w) / 2, w, w);
}

std::array<TPoint, 2> TickLine(double p, const TRect& dial, int length) {
    double a = KnobAngle(p);
    PointD outer = PointOnBox(a, dial), inner = PointOnBox(a, Shrink(dial, length));
    return {TPoint{RoundHalfUp(outer.x), RoundHalfUp(outer.y)}, TPoint{RoundHalfUp(inner.x), RoundHalfUp(inner.y)}};
}

// On a dial 120 wide the outer end has radius 40 and the inner 20. Adding one inward vector to
// both outer corners keeps the sides parallel.
std::array<TPoint, 4> PointerPolygon(double position, const TRect& dial) {
    double a = KnobAngle(position);
    int w = dial.Width() / 6;
    TRect outerBox = Shrink(dial, w);
    PointD p0 = PointOnBox(a + 0.08, outerBox), p1 = PointOnBox(a - 0.08, outerBox);
    PointD inner = PointOnBox(a, Shrink(dial, dial.Width() / 3)), outer = PointOnBox(a, outerBox);
    double dx = inner.x - outer.x, dy = inner.y - outer.y;
    return {TPoint{RoundHalfUp(p0.x), RoundHalfUp(p0.y)}, TPoint{RoundHalfUp(p1.x), RoundHalfUp(p1.y)},
            TPoint{RoundHalfUp(p1.x + dx), RoundHalfUp(p1.y + dy)}, TPoint{RoundHalfUp(p0.x + dx), RoundHalfUp(p0.y + dy)}};
}

}  // namespace kw
