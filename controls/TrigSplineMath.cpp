/*
 * Computes points on a closed trigonometric spline, converts its control points to and from text,
 * and tests segments for contact. Sampling multiplies four neighbouring points by weights from a
 * table built once, so drawing a curve needs no sine or cosine per pixel. The text functions agree
 * on the comma as the only separator, and parsing either returns a complete ring or throws.
 */
#include "controls/TrigSplineMath.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>

#include "platform/forms/NumText.h"

namespace kw {

const std::array<std::array<float, kSplineSteps>, 4>& SplineBasis() {
    static const auto tables = [] {
        std::array<std::array<float, kSplineSteps>, 4> b{};
        for (int i = 0; i < kSplineSteps; ++i) {
            // t stops one step short of a quarter turn, since that end is sample 0 of the next
            // segment. At i = 0 the weights are 0, 0, 1, 0; at i = 128 they are about -0.104,
            // 0.604, 0.604, -0.104. The linear terms cancel in the sum, leaving cos² + sin² = 1,
            // so moving all four points moves the sample equally.
            float t = static_cast<float>(i) / kSplineSteps * 1.5707963f;
            float c = std::cos(t), s = std::sin(t);
            b[0][static_cast<std::size_t>(i)] = 0.5f * c * (c - 1);
            b[1][static_cast<std::size_t>(i)] = 0.5f * s * (s + 1);
            b[2][static_cast<std::size_t>(i)] = 0.5f * c * (c + 1);
            b[3][static_cast<std::size_t>(i)] = 0.5f * s * (s - 1);
        }
        return b;
    }();
    return tables;
}

// The index is not checked: i must lie in 0..kSplineSteps-1.
TFloatPoint SplineSample(const TFloatPoint& a, const TFloatPoint& b, const TFloatPoint& c, const TFloatPoint& d,
                         int i) {
    const auto& B = SplineBasis();
    auto k = static_cast<std::size_t>(i);
    float w0 = B[0][k], w1 = B[1][k], w2 = B[2][k], w3 = B[3][k];
    return {w0 * a.x + w1 * b.x + w2 * c.x + w3 * d.x, w0 * a.y + w1 * b.y + w2 * c.y + w3 * d.y};
}

namespace {
std::string General6(float v) {
    char buf[64];
    // to_chars ignores the locale, so the decimal sign is always a point and cannot be mistaken
    // for the separating comma.
    auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::general, 6);
    return std::string(buf, r.ptr);
}
}  // namespace

std::string FormatCurveText(const std::vector<TFloatPoint>& points, int first) {
    std::string out;
    int n = static_cast<int>(points.size());
    for (int j = 0; j < n; ++j) {
        // The second modulo brings a negative first into range: with 4 points, first = -1 and j =
        // 0 give -1, then 3, the last point. An empty ring never gets here, so n is not zero.
        const TFloatPoint& p = points[static_cast<std::size_t>(((first + j) % n + n) % n)];
        if (j) out += ", ";
        out += General6(p.x);
        out += ',';
        out += General6(p.y);
    }
    return out;
}

std::vector<TFloatPoint> ParseCurveText(std::string_view text) {
    std::vector<float> numbers;
    std::size_t start = 0;
    // Each comma opens another item, so empty text or a trailing comma still hands an empty item
    // to the number parser.
    for (;;) {
        std::size_t comma = text.find(',', start);
        std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        std::optional<double> v = plat::ParseDecimal(item);
        // Finiteness is tested after narrowing, so 1e39, which fits a double but not a float, is
        // rejected.
        if (!v || !std::isfinite(static_cast<float>(*v)))
            throw CurveNumberError("'" + std::string(item) + "' is not a valid floating point value");
        numbers.push_back(static_cast<float>(*v));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    // Parity is tested first, so five numbers are reported as a broken point rather than as too
    // few points.
    if (numbers.size() % 2 != 0) throw CurveShapeError("A curve needs whole points, an x and a y each");
    if (numbers.size() / 2 < kMinSplinePoints) throw CurveShapeError("A curve needs at least three points");
    std::vector<TFloatPoint> pts;
    for (std::size_t i = 0; i < numbers.size(); i += 2) pts.push_back({numbers[i], numbers[i + 1]});
    return pts;
}

namespace {
// The sign of the cross product tells on which side of a-b the point c lies, 0 meaning on the
// line. (0,0), (4,0), (0,3) give 12, so 1. The products are formed in 64 bits because two large
// coordinate differences can exceed an int.
int Orientation(TPoint a, TPoint b, TPoint c) {
    std::int64_t v = std::int64_t(b.x - a.x) * (c.y - a.y) - std::int64_t(b.y - a.y) * (c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}
// Tests the bounding box only, so it means "on the segment" just for a point already known to be
// collinear.
bool Within(TPoint a, TPoint b, TPoint p) {
    return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
           p.y <= std::max(a.y, b.y);
}
}  // namespace

bool SegmentsMeet(TPoint p1, TPoint p2, TPoint q1, TPoint q2) {
    int o1 = Orientation(p1, p2, q1), o2 = Orientation(p1, p2, q2);
    int o3 = Orientation(q1, q2, p1), o4 = Orientation(q1, q2, p2);
    // Each segment's ends differ in side of the other, so they cross. Four collinear points give 0
    // throughout and fail this test; the box tests then tell an overlap from a gap, such as 0..4
    // and 5..8 on one row.
    if (o1 != o2 && o3 != o4) return true;
    return (o1 == 0 && Within(p1, p2, q1)) || (o2 == 0 && Within(p1, p2, q2)) || (o3 == 0 && Within(q1, q2, p1)) ||
           (o4 == 0 && Within(q1, q2, p2));
}

}  // namespace kw
