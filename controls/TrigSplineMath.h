#pragma once
// The spline editor's curve: a closed ring of control points joined by
// trigonometric blends of four neighbours, and its text form. No Qt here.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/forms/Geometry.h"

struct TFloatPoint {
    float x = 0;
    float y = 0;
    friend bool operator==(const TFloatPoint&, const TFloatPoint&) = default;
};

namespace kw {

constexpr int kSplineSteps = 256;
constexpr int kMinSplinePoints = 3;

// B0..B3 for i = 0..255: t = i / 256 x pi/2, c = cos t, s = sin t;
// B0 = c(c-1)/2, B1 = s(s+1)/2, B2 = c(c+1)/2, B3 = s(s-1)/2. They sum to 1.
const std::array<std::array<float, kSplineSteps>, 4>& SplineBasis();

// Sample i of the segment of four consecutive points: it starts at c (i = 0)
// and runs towards b.
TFloatPoint SplineSample(const TFloatPoint& a, const TFloatPoint& b, const TFloatPoint& c, const TFloatPoint& d,
                         int i);

// The points from `first` round the ring, each "x,y" with x and y in the
// general format with 6 significant digits, pairs joined by ", ".
std::string FormatCurveText(const std::vector<TFloatPoint>& points, int first);

// A number that is not a number, as the text had it.
class CurveNumberError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A text that is no ring of at least three whole points.
class CurveShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads "x,y, x,y, ..." with or without blanks around the numbers. Throws
// CurveNumberError for a number that does not read (or that is not finite
// as a single) and CurveShapeError for an odd count of numbers or fewer
// than three points.
std::vector<TFloatPoint> ParseCurveText(std::string_view text);

// Whether two segments meet; touching ends and collinear overlaps count.
bool SegmentsMeet(TPoint p1, TPoint p2, TPoint q1, TPoint q2);

}  // namespace kw
