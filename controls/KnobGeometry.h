#pragma once
// Where the knob draws: the dial square, the angle of a position and the
// pointer polygon. No Qt here.
#include <array>

#include "platform/forms/Geometry.h"

namespace kw {

constexpr double kPi = 3.14159265358979323846;

// p = 0 at the lower left, 0.5 at the top, 1 at the lower right (a
// 270-degree sweep, clockwise as the value rises).
inline double KnobAngle(double position) { return (1.5 * position + 0.25) * kPi; }

struct PointD {
    double x, y;
};
// The point at angle a on the ellipse of a box.
PointD PointOnBox(double a, const TRect& box);
// The box shrunk by n on every side.
TRect Shrink(const TRect& box, int n);
// The largest centred square of a client area.
TRect DialSquare(int clientWidth, int clientHeight);
// A tick line at position p: from the dial's box inward by `length`.
std::array<TPoint, 2> TickLine(double p, const TRect& dial, int length);
// The pointer polygon P0 P1 P2 P3 for a position on a dial box.
std::array<TPoint, 4> PointerPolygon(double position, const TRect& dial);

}  // namespace kw
