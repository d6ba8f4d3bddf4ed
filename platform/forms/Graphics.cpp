/*
 * Turns pens, brushes, fonts and canvas calls in the windows' own conventions into Qt painting,
 * and adds a bitmap that can be drawn on, bevelled edges, small symbol glyphs and fixed window
 * metrics. A drawing call goes through Prepare, which fetches the painter from Surface and loads
 * it with the current pen and brush. The call then cuts its coordinates to the device and paints.
 * A bitmap opens its painter on the first drawing call and keeps it open, so whatever reads or
 * replaces the image must call EndPaint first. The edge and glyph helpers work only through the
 * public canvas.
 */
#include "platform/forms/Graphics.h"

#include "platform/forms/UiFont.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace plat {
namespace {
// The classic palette, fixed so that tests see the same pixels everywhere.
constexpr std::array<TColor, 29> kPalette = {
    RGB(192, 192, 192),  // 0 scroll bar
    RGB(0, 128, 128),    // 1 desktop
    RGB(0, 0, 128),      // 2 active caption
    RGB(128, 128, 128),  // 3 inactive caption
    RGB(192, 192, 192),  // 4 menu
    RGB(255, 255, 255),  // 5 window
    RGB(0, 0, 0),        // 6 window frame
    RGB(0, 0, 0),        // 7 menu text
    RGB(0, 0, 0),        // 8 window text
    RGB(255, 255, 255),  // 9 caption text
    RGB(192, 192, 192),  // 10 active border
    RGB(192, 192, 192),  // 11 inactive border
    RGB(128, 128, 128),  // 12 application work space
    RGB(0, 0, 128),      // 13 highlight
    RGB(255, 255, 255),  // 14 highlight text
    RGB(192, 192, 192),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 grey text
    RGB(0, 0, 0),        // 18 button text
    RGB(192, 192, 192),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
    RGB(0, 0, 0),        // 21 3-D dark shadow
    RGB(223, 223, 223),  // 22 3-D light
    RGB(0, 0, 0),        // 23 tool-tip text
    RGB(255, 255, 225),  // 24 tool-tip background
    RGB(192, 192, 192),  // 25 unused
    RGB(0, 0, 255),      // 26 hot-tracked item
    RGB(16, 132, 208),   // 27 active caption gradient
    RGB(181, 181, 181),  // 28 inactive caption gradient
};
}  // namespace

// A set top bit marks a system colour whose low byte is an index into the palette: 0x8000000F
// gives entry 15, (192, 192, 192). An index past the end gives black. Other values keep their low
// 24 bits.
std::uint32_t ColorToRGB(TColor c) {
    auto u = static_cast<std::uint32_t>(c);
    if (u & 0x80000000u) {
        std::uint32_t i = u & 0xFFu;
        return i < kPalette.size() ? static_cast<std::uint32_t>(kPalette[i]) : 0u;
    }
    return u & 0xFFFFFFu;
}

// The lowest byte of a TColor is red and the third is blue, the reverse of Qt's pixel order:
// 0x0000FF is pure red.
QColor ToQColor(TColor c) {
    std::uint32_t v = ColorToRGB(c);
    return QColor(int(v & 255), int((v >> 8) & 255), int((v >> 16) & 255));
}

TColor FromQRgb(QRgb rgb) { return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb)); }

// Swaps red and blue to reach the image's 0xRRGGBB order: 0x0080FF becomes 0xFF8000. The alpha
// byte stays zero, so a caller writing to an image with alpha has to add it, as EmbossedPicture
// does.
std::uint32_t ColorToPixel(TColor c) {
    std::uint32_t v = ColorToRGB(c);
    return ((v & 255) << 16) | (v & 0xFF00) | ((v >> 16) & 255);
}
}  // namespace plat

// ---- pen, brush, font ------------------------------------------------------
void TPen::SetColor(TColor c) {
    // The setters report a change only when the value differs, so setting the same value again
    // does not call Changed.
    if (c == color_) return;
    color_ = c;
    Changed();
}
void TPen::SetWidth(int w) {
    // The width is never below 1, which PlotLine relies on when it divides by it. The clamp comes
    // before the comparison, so asking for 0 on a pen of width 1 counts as no change.
    if (w < 1) w = 1;
    if (w == width_) return;
    width_ = w;
    Changed();
}
void TPen::SetStyle(TPenStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TPen::SetMode(TPenMode m) {
    if (m == mode_) return;
    mode_ = m;
    Changed();
}
// Copies all four values first and calls Changed once, even when nothing differs.
void TPen::Assign(const TPen& o) {
    color_ = o.color_;
    width_ = o.width_;
    style_ = o.style_;
    mode_ = o.mode_;
    Changed();
}

void TBrush::SetColor(TColor c) {
    // Setting a colour also makes the brush solid, so the same colour on a brush of another style
    // is still a change. To have a colour and a clear style, set the style last.
    if (c == color_ && style_ == bsSolid) return;
    color_ = c;
    style_ = bsSolid;
    Changed();
}
void TBrush::SetStyle(TBrushStyle s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
// Writes the fields directly, because going through SetColor would turn the copied style into
// bsSolid.
void TBrush::Assign(const TBrush& o) {
    color_ = o.color_;
    style_ = o.style_;
    Changed();
}

void TFont::SetName(const std::string& n) {
    if (n == name_) return;
    name_ = n;
    Changed();
}
void TFont::SetHeight(int h) {
    if (h == height_) return;
    height_ = h;
    Changed();
}
// Converts pixels to points at a fixed 96 dots per inch and ignores the sign of the height: a
// height of -11 is 8.25 points and reads as 8.
int TFont::Size() const { return static_cast<int>(std::lround(std::abs(height_) * 72.0 / 96.0)); }
// Stores the height as a negative number: 8 points is 10.67 pixels, kept as -11, which Size reads
// back as 8.
void TFont::SetSize(int points) { SetHeight(-static_cast<int>(std::lround(points * 96.0 / 72.0))); }
void TFont::SetStyle(TFontStyles s) {
    if (s == style_) return;
    style_ = s;
    Changed();
}
void TFont::SetColor(TColor c) {
    if (c == color_) return;
    color_ = c;
    Changed();
}
void TFont::Assign(const TFont& o) {
    name_ = o.name_;
    height_ = o.height_;
    style_ = o.style_;
    color_ = o.color_;
    Changed();
}
// Text in this face is not drawn with a font: TextOut and DrawText paint each character with
// DrawSymbolGlyph, and TextExtent counts squares.
bool TFont::IsSymbol() const { return name_ == "Marlett"; }

QFont TFont::ToQFont() const {
    // One face on every machine, so that text metrics never differ.
    bool mono = name_.find("Courier") != std::string::npos || name_.find("Mono") != std::string::npos;
    // The name only chooses between the fixed-width and the proportional face. A height of 0 means
    // the default height.
    QFont f = plat::UiFont(height_ == 0 ? kDefaultHeight : height_, mono);
    f.setBold(style_ & fsBold);
    f.setItalic(style_ & fsItalic);
    f.setUnderline(style_ & fsUnderline);
    f.setStrikeOut(style_ & fsStrikeOut);
    return f;
}

// ---- canvas --------------------------------------------------------------------
namespace {

// The drawing calls clip their coordinates to the painter's device, in the painter's own
// coordinates, and as far again beyond each edge (lines to what can show): within that every
// pixel comes out as it always did, and no coordinate beyond it, however far, can overflow the
// arithmetic or send a call round a loop of billions of pixels.
struct PaintArea {
    // Kept in 64 bits so that adding margins to the device's edges cannot overflow.
    std::int64_t left, top, right, bottom;  // right and bottom included
    bool Holds(std::int64_t x, std::int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    bool Holds(const TRect& r) const { return Holds(r.Left, r.Top) && Holds(r.Right, r.Bottom); }
};

// Widens the device by its own size and one pixel more on each side. A device of 100 by 50 with no
// transform gives -101..200 across and -51..100 down, so edges made by cutting a shape to this
// area fall outside the device.
PaintArea AreaOf(const QPainter* p) {
    const QPaintDevice* d = p->device();
    const QRect r = p->transform().inverted().mapRect(QRect(0, 0, d ? d->width() : 0, d ? d->height() : 0));
    const std::int64_t w = r.width(), h = r.height();
    return {r.left() - w - 1, r.top() - h - 1, r.right() + w + 1, r.bottom() + h + 1};
}

// What of the painter's device can show, in the painter's own coordinates: the device, within
// the clip when one is set, widened by `margin` on every side.
PaintArea VisibleArea(const QPainter* p, int margin) {
    const QPaintDevice* d = p->device();
    QRect r = p->transform().inverted().mapRect(QRect(0, 0, d ? d->width() : 0, d ? d->height() : 0));
    if (p->hasClipping()) r &= p->clipBoundingRect().toAlignedRect();
    return {std::int64_t(r.left()) - margin, std::int64_t(r.top()) - margin, std::int64_t(r.right()) + margin,
            std::int64_t(r.bottom()) + margin};
}

// The stretch from..to (0 at the start, 1 at the end) of the line from (x, y) along (dx, dy)
// that lies in the area; false when none of it does.
bool ClipLine(const PaintArea& a, double x, double y, double dx, double dy, double& from, double& to) {
    // The line is the set of points for t from 0 to 1, and each edge of the area trims that range.
    // For an area 0..99 across and a line from x = -100 with dx = 200, the left edge raises from
    // to 0.5 and the right edge lowers to to 0.995.
    from = 0.0;
    to = 1.0;
    // Keeps the parameters t with p t <= q.
    auto within = [&](double p, double q) {
        // The line runs parallel to this edge, so it is wholly on one side of it. Testing this
        // first also avoids dividing by zero.
        if (p == 0.0) return q >= 0.0;
        const double t = q / p;
        // A negative p means the line is entering across this edge, a positive one that it is
        // leaving. Nothing is left once from passes to.
        if (p < 0.0) from = std::max(from, t);
        else to = std::min(to, t);
        return from <= to;
    };
    return within(-dx, x - double(a.left)) && within(dx, double(a.right) - x) && within(-dy, y - double(a.top)) &&
           within(dy, double(a.bottom) - y);
}

// The rectangle l..r-1, t..b-1 cut to the area; empty when nothing of it lies there.
TRect ClipRect(const PaintArea& a, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    l = std::max(l, a.left);
    t = std::max(t, a.top);
    // The area includes its right and bottom pixels while the rectangle excludes its own, hence
    // the one added here and in the next line.
    r = std::min(r, a.right + 1);
    b = std::min(b, a.bottom + 1);
    if (r <= l || b <= t) return {};
    return {int(l), int(t), int(r), int(b)};
}

// The polygon cut to the area, edge by edge.
std::vector<QPointF> ClipPolygon(const PaintArea& a, std::span<const TPoint> pts) {
    std::vector<QPointF> poly;
    poly.reserve(pts.size());
    for (const TPoint& pt : pts) poly.emplace_back(pt.x, pt.y);
    // One pass against one edge: it keeps the points inside and adds the crossing wherever a side
    // changes from inside to outside or back. Each pass works on the result of the one before. The
    // modulo joins the last point to the first, and an empty polygon never enters the loop.
    auto cut = [&poly](auto inside, auto cross) {
        std::vector<QPointF> kept;
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const QPointF& p = poly[i];
            const QPointF& q = poly[(i + 1) % poly.size()];
            if (inside(p)) kept.push_back(p);
            if (inside(p) != inside(q)) kept.push_back(cross(p, q));
        }
        poly.swap(kept);
    };
    const double l = double(a.left), t = double(a.top), r = double(a.right), b = double(a.bottom);
    // Finds where a side meets a vertical edge: from (0, 0) to (10, 20), x = 5 gives y = 10. It is
    // called only when the two ends lie on different sides of the edge, so the divisor is not
    // zero.
    auto atX = [](double x) {
        return [x](const QPointF& p, const QPointF& q) {
            return QPointF(x, p.y() + (q.y() - p.y()) * (x - p.x()) / (q.x() - p.x()));
        };
    };
    auto atY = [](double y) {
        return [y](const QPointF& p, const QPointF& q) {
            return QPointF(p.x() + (q.x() - p.x()) * (y - p.y()) / (q.y() - p.y()), y);
        };
    };
    cut([l](const QPointF& p) { return p.x() >= l; }, atX(l));
    cut([r](const QPointF& p) { return p.x() <= r; }, atX(r));
    cut([t](const QPointF& p) { return p.y() >= t; }, atY(t));
    cut([b](const QPointF& p) { return p.y() <= b; }, atY(b));
    return poly;
}

// An ellipse's box, when some of it lies in the area and it is small enough for the
// painter's own arithmetic.
std::optional<QRectF> EllipseBox(const PaintArea& a, const TRect& box) {
    constexpr std::int64_t kLargest = std::int64_t(1) << 24;
    const std::int64_t l = box.Left, t = box.Top, r = box.Right, b = box.Bottom;
    // Right and bottom are excluded from the box, so a box whose Right equals the area's left
    // pixel has nothing in it.
    if (r <= a.left || l > a.right || b <= a.top || t > a.bottom) return std::nullopt;
    // A box wider or higher than 16777216 gives no result, and Ellipse and Arc then draw nothing.
    if (r - l > kLargest || b - t > kLargest) return std::nullopt;
    return QRectF(double(l), double(t), double(r - l - 1), double(b - t - 1));
}

}  // namespace

TCanvas::TCanvas() = default;
TCanvas::~TCanvas() = default;

// Asking can have an effect: for a bitmap, Surface opens the painter if none is open yet.
bool TCanvas::CanDraw() { return Surface() != nullptr; }

// Sets render hint, composition mode, pen and brush anew on each call, so a drawing method need
// not undo what the one before left in those. Returns null when there is nothing to draw on, and
// each caller has to check for that.
QPainter* TCanvas::Prepare(bool usePen, bool useBrush) {
    QPainter* p = Surface();
    if (!p) return nullptr;
    p->setRenderHint(QPainter::Antialiasing, false);
    // The pen's mode becomes the painter's composition mode and so would affect fills, text and
    // pictures too. The methods that must ignore it set SourceOver again after this call.
    switch (pen_.Mode()) {
        case pmCopy: p->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
        case pmXor: p->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
        case pmNot: p->setCompositionMode(QPainter::RasterOp_NotDestination); break;
        case pmNotXor: p->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    }
    if (usePen && pen_.Style() != psClear) {
        QPen qp(plat::ToQColor(pen_.Color()));
        qp.setWidth(pen_.Width());
        // Wide lines get round ends. A line one pixel wide keeps flat ones, since PlotLine decides
        // itself which end pixels are drawn.
        qp.setCapStyle(pen_.Width() > 1 ? Qt::RoundCap : Qt::FlatCap);
        qp.setJoinStyle(Qt::MiterJoin);
        switch (pen_.Style()) {
            case psDash: qp.setStyle(Qt::DashLine); break;
            case psDot: qp.setStyle(Qt::DotLine); break;
            case psDashDot: qp.setStyle(Qt::DashDotLine); break;
            default: qp.setStyle(Qt::SolidLine); break;
        }
        p->setPen(qp);
    } else {
        p->setPen(Qt::NoPen);
    }
    if (useBrush && brush_.Style() == bsSolid) p->setBrush(plat::ToQColor(brush_.Color()));
    else p->setBrush(Qt::NoBrush);
    return p;
}

QPainter* TCanvas::Painter() { return Prepare(true, true); }

void TCanvas::PlotLine(QPainter* p, int x0, int y0, int x1, int y1) {
    if (pen_.Style() == psClear) return;
    // Only what can show is drawn, by the toolkit, however far the line runs: the stretch
    // within a margin round the visible part, so that the toolkit's own clipping makes the
    // visible edge.
    const double sx = x0, sy = y0, dx = double(x1) - sx, dy = double(y1) - sy;
    double from, to;
    // The margin grows with the pen's width, so that the ends of a cut line stay out of sight.
    if (!ClipLine(VisibleArea(p, pen_.Width() + 2), sx, sy, dx, dy, from, to)) return;
    // An uncut line is drawn with its original integer coordinates; only a cut one needs
    // fractional points.
    const bool whole = from == 0.0 && to == 1.0;
    auto at = [&](double t) { return QPointF(sx + t * dx, sy + t * dy); };
    if (pen_.Width() > 1 || pen_.Style() != psSolid) {
        if (whole) {
            p->drawLine(x0, y0, x1, y1);
            return;
        }
        if (pen_.Style() != psSolid) {
            // The dashes stay where they lie along the whole line.
            QPen q = p->pen();
            q.setDashOffset(from * std::hypot(dx, dy) / pen_.Width());
            p->setPen(q);
        }
        p->drawLine(QLineF(at(from), at(to)));
        return;
    }
    // One pixel wide, the start is drawn and the end is not, whichever way the line runs. The
    // toolkit draws the end with the smaller coordinate along the line's longer axis and leaves
    // out the other: a line running towards smaller coordinates has its start drawn as a pixel
    // of its own, and the rest from one step along that axis short of its end.
    const bool steep = std::abs(dy) > std::abs(dx);
    const double major = steep ? dy : dx;
    // Start and end are the same point. As the end is left out, nothing is drawn.
    if (major == 0.0) return;
    if (major > 0.0) {
        if (whole) p->drawLine(x0, y0, x1, y1);
        else p->drawLine(QLineF(at(from), at(to)));
        return;
    }
    // The start pixel is drawn only when the start itself was not cut away. The toolkit's part
    // below leaves it out, so no pixel is painted twice, which in an inverting pen mode would undo
    // it.
    if (from == 0.0) p->fillRect(QRect(x0, y0, 1, 1), p->pen().color());
    // major is negative here, so this lowers the value. From x = 10 to x = 0 it is 1 - 0.1 = 0.9,
    // which is x = 1: the toolkit paints 1..9, the pixel above is 10, and 0 stays free.
    const double shortened = to + 1.0 / major;  // one step back towards the start
    // For a line one pixel long, shortened equals from and the start pixel is the whole line.
    if (shortened > from) p->drawLine(QLineF(at(shortened), at(from)));
}

void TCanvas::LineTo(int x, int y) {
    if (QPainter* p = Prepare(true, false)) PlotLine(p, penPos_.x, penPos_.y, x, y);
    // The pen position moves even when there is no painter, so a run of LineTo calls keeps its
    // place.
    penPos_ = {x, y};
}

void TCanvas::Polyline(std::span<const TPoint> pts) {
    if (pts.empty()) return;
    QPainter* p = Prepare(true, false);
    // With a solid pen one pixel wide, each piece leaves out its end and the next one draws it as
    // its start, so the last point of the whole run stays unpainted. The pen position is neither
    // used nor moved.
    for (std::size_t i = 1; p && i < pts.size(); ++i) PlotLine(p, pts[i - 1].x, pts[i - 1].y, pts[i].x, pts[i].y);
}

void TCanvas::Polygon(std::span<const TPoint> pts) {
    QPainter* p = Prepare(true, true);
    if (!p || pts.empty()) return;
    const PaintArea area = AreaOf(p);
    // When each point is within the area the polygon goes to the toolkit in whole numbers;
    // cutting, with its fractional points, is kept for polygons that run far outside.
    if (std::all_of(pts.begin(), pts.end(), [&](const TPoint& pt) { return area.Holds(pt.x, pt.y); })) {
        std::vector<QPoint> q;
        q.reserve(pts.size());
        for (auto& pt : pts) q.emplace_back(pt.x, pt.y);
        p->drawPolygon(q.data(), static_cast<int>(q.size()));
        return;
    }
    const std::vector<QPointF> q = ClipPolygon(area, pts);
    if (!q.empty()) p->drawPolygon(q.data(), static_cast<int>(q.size()));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom) {
    QPainter* p = Prepare(true, true);
    if (!p || right <= left || bottom <= top) return;
    const TRect c = ClipRect(AreaOf(p), left, top, right, bottom);
    if (c.IsEmpty()) return;
    const int l = c.Left, t = c.Top, r = c.Right, b = c.Bottom;
    if (pen_.Style() == psClear) {
        // Without a pen the filled area is one pixel smaller each way.
        if (brush_.Style() == bsSolid) p->fillRect(QRect(l, t, r - l - 1, b - t - 1), p->brush());
        return;
    }
    // The toolkit draws an outline one pixel beyond the given width and height, hence the -1. With
    // a pen one pixel wide, Rectangle(0, 0, 10, 10) covers pixels 0 to 9 each way.
    p->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void TCanvas::FillRect(const TRect& rect) {
    QPainter* p = Prepare(false, true);
    if (!p || rect.IsEmpty() || brush_.Style() != bsSolid) return;
    const TRect r = ClipRect(AreaOf(p), rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (r.IsEmpty()) return;
    // Undoes the pen mode that Prepare has set: a fill always replaces what is below it.
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), plat::ToQColor(brush_.Color()));
}

// Draws a frame one pixel wide in the brush's colour, not the pen's, and whatever the brush's
// style. The frame lies inside the rectangle.
void TCanvas::FrameRect(const TRect& rect) {
    QPainter* p = Prepare(false, false);
    if (!p || rect.IsEmpty()) return;
    const TRect r = ClipRect(AreaOf(p), rect.Left, rect.Top, rect.Right, rect.Bottom);
    if (r.IsEmpty()) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    QColor c = plat::ToQColor(brush_.Color());
    p->fillRect(QRect(r.Left, r.Top, r.Width(), 1), c);
    p->fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
    p->fillRect(QRect(r.Left, r.Top, 1, r.Height()), c);
    p->fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), c);
}

void TCanvas::Ellipse(const TRect& b) {
    QPainter* p = Prepare(true, true);
    if (!p) return;
    const PaintArea area = AreaOf(p);
    // Boxes within the area go the integer way. A box that reaches beyond it is passed on as
    // floating-point numbers, if EllipseBox accepts it.
    if (area.Holds(b)) p->drawEllipse(QRect(b.Left, b.Top, b.Width() - 1, b.Height() - 1));
    else if (const auto box = EllipseBox(area, b)) p->drawEllipse(*box);
}

void TCanvas::Arc(const TRect& b, double startDeg, double spanDeg) {
    QPainter* p = Prepare(true, false);
    if (!p) return;
    // Qt takes angles in sixteenths of a degree, counted anticlockwise from three o'clock: 90
    // degrees becomes 1440.
    const int start = int(std::lround(startDeg * 16)), span = int(std::lround(spanDeg * 16));
    const PaintArea area = AreaOf(p);
    if (area.Holds(b)) p->drawArc(QRect(b.Left, b.Top, b.Width() - 1, b.Height() - 1), start, span);
    else if (const auto box = EllipseBox(area, b)) p->drawArc(*box, start, span);
}

QFontMetrics TCanvas::Metrics() const { return QFontMetrics(font_.ToQFont()); }

TSize TCanvas::TextExtent(const std::string& text) {
    if (font_.IsSymbol()) {
        // Each symbol takes a square as wide as the font is high, one for each byte of the text:
        // two characters at height -12 measure 24 by 12.
        int h = std::abs(font_.Height());
        return {h * static_cast<int>(text.size()), h};
    }
    QFontMetrics fm = Metrics();
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}
int TCanvas::TextWidth(const std::string& text) { return TextExtent(text).cx; }
int TCanvas::TextHeight(const std::string& text) { return TextExtent(text).cy; }

void TCanvas::TextOut(int x, int y, const std::string& text) {
    TSize sz = TextExtent(text);
    // The position moves to the end of the text before the painter is checked, so it is right even
    // when nothing can be drawn.
    penPos_ = {x + sz.cx, y};
    QPainter* p = Prepare(false, false);
    if (!p) return;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // A solid brush paints the box behind the text; with any other style the text goes straight
    // onto what is there.
    if (brush_.Style() == bsSolid) p->fillRect(QRect(x, y, sz.cx, sz.cy), plat::ToQColor(brush_.Color()));
    if (font_.IsSymbol()) {
        int h = sz.cy;
        for (std::size_t i = 0; i < text.size(); ++i)
            plat::DrawSymbolGlyph(*this, text[i], Bounds(x + int(i) * h, y, h, h), font_.Color());
        return;
    }
    p->setFont(font_.ToQFont());
    p->setPen(plat::ToQColor(font_.Color()));
    // y is the top of the text, but this toolkit call wants the baseline, hence the ascent.
    p->drawText(x, y + Metrics().ascent(), QString::fromStdString(text));
}

// Translates the flags into Qt's alignment flags. With DT_CALCRECT it only measures: it changes
// the right and bottom of r, paints nothing and returns the height needed. Otherwise it draws and
// returns the height of one line, even when the text wraps.
int TCanvas::DrawText(const std::string& text, TRect& r, unsigned flags) {
    QString s = QString::fromStdString(text);
    QFontMetrics fm = Metrics();
    // "&x" draws x underlined, "&&" one "&".
    int align = (flags & DT_NOPREFIX) ? 0 : int(Qt::TextShowMnemonic);
    align |= (flags & DT_CENTER) ? Qt::AlignHCenter : (flags & DT_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (flags & DT_SINGLELINE) {
        // Vertical placement counts only together with DT_SINGLELINE; other text starts at the
        // top.
        align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : (flags & DT_BOTTOM) ? Qt::AlignBottom : Qt::AlignTop;
    } else {
        align |= Qt::AlignTop;
        if (flags & DT_WORDBREAK) align |= Qt::TextWordWrap;
    }
    // The text is shortened before it is measured, so DT_CALCRECT together with this flag gives
    // the size of the shortened text.
    if (flags & DT_END_ELLIPSIS) s = fm.elidedText(s, Qt::ElideRight, std::max(0, r.Width()));
    if (flags & DT_CALCRECT) {
        // Wrapped text is measured in a box of the given width, at least 1, and so tall that the
        // height does not limit it. Other text is measured as a single line.
        QRect need = (flags & DT_WORDBREAK)
                         ? fm.boundingRect(QRect(0, 0, std::max(1, r.Width()), 100000), align, s)
                         : QRect(0, 0, fm.size(align | Qt::TextSingleLine, s).width(), fm.height());
        r.Right = r.Left + need.width();
        r.Bottom = r.Top + need.height();
        return need.height();
    }
    QPainter* p = Prepare(false, false);
    if (!p) return fm.height();
    if (font_.IsSymbol()) {
        // The symbol face's glyphs, one square each, placed like a line of text.
        const TSize sz = TextExtent(text);
        // Centring splits the space left over: one glyph of 12 in a width of 20 starts 4 from the
        // left.
        const int x = (flags & DT_CENTER) ? r.Left + (r.Width() - sz.cx) / 2
                      : (flags & DT_RIGHT) ? r.Right - sz.cx
                                           : r.Left;
        const int y = !(flags & DT_SINGLELINE) ? r.Top
                      : (flags & DT_VCENTER)   ? r.Top + (r.Height() - sz.cy) / 2
                      : (flags & DT_BOTTOM)    ? r.Bottom - sz.cy
                                               : r.Top;
        for (std::size_t i = 0; i < text.size(); ++i)
            plat::DrawSymbolGlyph(*this, text[i], Bounds(x + int(i) * sz.cy, y, sz.cy, sz.cy), font_.Color());
        return sz.cy;
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->setFont(font_.ToQFont());
    p->setPen(plat::ToQColor(font_.Color()));
    QRect box(r.Left, r.Top, r.Width(), r.Height());
    if (flags & DT_NOCLIP) p->drawText(box, align, s);
    else {
        // The painter is shared by later calls, so the clip must be taken off again. Intersecting
        // keeps a clip that was already set in force.
        p->save();
        p->setClipRect(box, Qt::IntersectClip);
        p->drawText(box, align, s);
        p->restore();
    }
    return fm.height();
}

void TCanvas::Draw(int x, int y, TBitmap& bmp) {
    CopyRect(Bounds(x, y, bmp.Width(), bmp.Height()), bmp, {0, 0, bmp.Width(), bmp.Height()});
}

void TCanvas::StretchDraw(const TRect& dst, TBitmap& bmp) { CopyRect(dst, bmp, {0, 0, bmp.Width(), bmp.Height()}); }

void TCanvas::CopyRect(const TRect& dst, TBitmap& src, const TRect& s) {
    if (src.Empty()) return;
    // This must come before Prepare. Image() closes the source's painter, so when a bitmap is
    // drawn onto itself the reverse order would destroy the painter just obtained.
    QImage copy = src.Image();  // shares the data; detached only if drawn onto itself
    if (QPainter* p = Prepare(false, false)) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->drawImage(QRect(dst.Left, dst.Top, dst.Width(), dst.Height()), copy,
                     QRect(s.Left, s.Top, s.Width(), s.Height()));
    }
}

// Gives clNone when the canvas has no image to read or the point lies outside it. On a bitmap,
// reading closes the open painter, so mixing reads with drawing opens a new one each time.
TColor TCanvas::Pixel(int x, int y) {
    QImage* img = Image();
    if (!img || !img->valid(x, y)) return clNone;
    return plat::FromQRgb(img->pixel(x, y));
}

void TCanvas::SetPixel(int x, int y, TColor c) {
    QPainter* p = Prepare(false, false);
    // A point far outside the device is dropped here, before it reaches the toolkit.
    if (p && AreaOf(p).Holds(x, y)) {
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->fillRect(QRect(x, y, 1, 1), plat::ToQColor(c));
    }
}

// ---- bitmap ----------------------------------------------------------------------
class TBitmapCanvas : public TCanvas {
public:
    // Keeps only a reference. The bitmap owns this canvas, so the canvas does not outlive it.
    explicit TBitmapCanvas(TBitmap& b) : bmp_(b) {}

protected:
    QPainter* Surface() override {
        if (bmp_.image_.isNull()) return nullptr;
        // The painter is made on the first draw and reused until EndPaint. It points at image_,
        // which therefore must not be replaced while it is open.
        if (!bmp_.painter_) bmp_.painter_ = std::make_unique<QPainter>(&bmp_.image_);
        return bmp_.painter_.get();
    }
    QImage* Image() override {
        // Ends painting first, so that the pixels read are complete and nobody holds a painter on
        // them.
        bmp_.EndPaint();
        return &bmp_.image_;
    }

private:
    TBitmap& bmp_;
};

TBitmap::TBitmap() : canvas_(std::make_unique<TBitmapCanvas>(*this)) {
    canvas_->Brush().SetColor(clWhite);
    canvas_->Pen().SetColor(clBlack);
}
TBitmap::TBitmap(int w, int h) : TBitmap() { SetSize(w, h); }
// The painter has to end before the image it paints on is destroyed.
TBitmap::~TBitmap() { EndPaint(); }

void TBitmap::EndPaint() {
    if (painter_) {
        painter_->end();
        painter_.reset();
    }
}

void TBitmap::SetSize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    // The same size keeps picture and open painter as they are; setting a size does not clear the
    // bitmap.
    if (w == Width() && h == Height()) return;
    EndPaint();
    // An empty bitmap is a null image, for which Surface returns no painter, so drawing on it does
    // nothing.
    if (w == 0 || h == 0) {
        image_ = QImage();
        return;
    }
    QImage next(w, h, QImage::Format_RGB32);
    next.fill(Qt::white);
    if (!image_.isNull()) {
        // The old picture stays at the top left. Growing from 10 by 10 to 20 by 10 adds white on
        // the right; shrinking cuts off what no longer fits.
        QPainter p(&next);
        p.drawImage(0, 0, image_);
    }
    image_ = std::move(next);
}

// Returns the bitmap's own image, not a copy: later drawing on the canvas changes what the
// reference shows.
const QImage& TBitmap::Image() {
    EndPaint();
    return image_;
}

void TBitmap::Assign(TBitmap& other) {
    EndPaint();
    // copy() makes the pixels independent at once, so neither bitmap's later drawing touches the
    // other.
    image_ = other.Image().copy();
}

void TBitmap::LoadFromImage(const QImage& img) {
    EndPaint();
    // Converts to the same format that SetSize uses, which has no transparency.
    image_ = img.convertToFormat(QImage::Format_RGB32);
}

bool TBitmap::LoadFromPng(std::span<const std::uint8_t> bytes) {
    // The result is stored even when decoding fails: the bitmap is then empty, its former picture
    // is gone, and false is returned.
    LoadFromImage(QImage::fromData(bytes.data(), static_cast<int>(bytes.size()), "PNG"));
    return !image_.isNull();
}

// The result is 0xRRGGBB with red on top, unlike a TColor. Outside the picture it is 0, which is
// also what black gives.
std::uint32_t TBitmap::PixelRGB(int x, int y) {
    const QImage& img = Image();
    if (!img.valid(x, y)) return 0;
    return img.pixel(x, y) & 0xFFFFFFu;
}

// ---- edges and glyphs ---------------------------------------------------------------
namespace plat {
namespace {
void Solid(TCanvas& c, const TRect& r, TColor col) {
    if (r.IsEmpty()) return;
    if (QPainter* p = c.Painter()) {
        // Painter() applies the canvas's pen mode; edges and glyphs must come out in plain colour
        // whatever that mode is.
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
        p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), ToQColor(col));
    }
}

// One ring of lines on the chosen sides; top-left first, so the bottom-right
// colour owns the top-right and bottom-left corners.
void Ring(TCanvas& c, TRect& r, TColor tl, TColor br, unsigned flags) {
    if (flags & BF_LEFT) Solid(c, {r.Left, r.Top, r.Left + 1, r.Bottom}, tl);
    if (flags & BF_TOP) Solid(c, {r.Left, r.Top, r.Right, r.Top + 1}, tl);
    if (flags & BF_RIGHT) Solid(c, {r.Right - 1, r.Top, r.Right, r.Bottom}, br);
    if (flags & BF_BOTTOM) Solid(c, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, br);
    // Moves in only the sides that were drawn, so the next ring fits directly inside this one.
    if (flags & BF_LEFT) ++r.Left;
    if (flags & BF_TOP) ++r.Top;
    if (flags & BF_RIGHT) --r.Right;
    if (flags & BF_BOTTOM) --r.Bottom;
}
}  // namespace

void DrawEdge(TCanvas& c, TRect& r, unsigned edge, unsigned flags) {
    // Works on a copy, so the caller's rectangle changes only with BF_ADJUST. With both rings on
    // all four sides, {0, 0, 20, 20} then comes back as {2, 2, 18, 18}.
    TRect rc = r;
    bool soft = flags & BF_SOFT;
    if (flags & (BF_FLAT | BF_MONO)) {
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) Ring(c, rc, clBtnShadow, clBtnShadow, flags);
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) Ring(c, rc, clBtnFace, clBtnFace, flags);
    } else {
        // The outer ring is drawn before the inner because each one shrinks rc. When raised and
        // sunken are both asked for, raised wins. BF_SOFT exchanges the two top-left shades
        // between the rings.
        if (edge & BDR_RAISEDOUTER) Ring(c, rc, soft ? clBtnHighlight : cl3DLight, cl3DDkShadow, flags);
        else if (edge & BDR_SUNKENOUTER) Ring(c, rc, soft ? cl3DDkShadow : clBtnShadow, clBtnHighlight, flags);
        if (edge & BDR_RAISEDINNER) Ring(c, rc, soft ? cl3DLight : clBtnHighlight, clBtnShadow, flags);
        else if (edge & BDR_SUNKENINNER) Ring(c, rc, soft ? clBtnShadow : cl3DDkShadow, cl3DLight, flags);
    }
    if (flags & BF_MIDDLE) Solid(c, rc, clBtnFace);
    if (flags & BF_ADJUST) r = rc;
}

// Leaves r as the space inside the frame: {0, 0, 10, 10} with width 2 ends as {2, 2, 8, 8}. It
// stops early once nothing is left.
void Frame3D(TCanvas& c, TRect& r, TColor top, TColor bottom, int width) {
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        // The two top-colour lines stop one pixel short, which leaves the top-right and
        // bottom-left corners to the bottom colour.
        Solid(c, {r.Left, r.Top, r.Left + 1, r.Bottom - 1}, top);
        Solid(c, {r.Left, r.Top, r.Right - 1, r.Top + 1}, top);
        Solid(c, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottom);
        Solid(c, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottom);
        r = r.Inflated(-1, -1);
    }
}

QImage EmbossedPicture(int width, int height, const std::function<bool(int x, int y)>& shape) {
    // One pixel larger each way, to make room for the highlight, which lies one to the right and
    // one down. What the shape leaves out stays transparent.
    QImage out(std::max(0, width) + 1, std::max(0, height) + 1, QImage::Format_ARGB32);
    out.fill(0u);
    const QRgb highlight = 0xFF000000u | ColorToPixel(clBtnHighlight);
    const QRgb shadow = 0xFF000000u | ColorToPixel(clBtnShadow);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shape(x, y)) out.setPixel(x + 1, y + 1, highlight);
    // The shadow goes second so that it covers the highlight where they overlap. shape is asked
    // twice for each pixel and must answer the same both times.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (shape(x, y)) out.setPixel(x, y, shadow);
    return out;
}

// The arrows and the cross have a fixed pixel size around the middle of the box; only the question
// mark grows with it. A character not listed draws nothing, though TextExtent still gives it a
// square.
void DrawSymbolGlyph(TCanvas& c, char symbol, const TRect& box, TColor color) {
    int cx = (box.Left + box.Right) / 2, cy = (box.Top + box.Bottom) / 2;
    auto tri = [&](int tipY, int dir) {  // dir -1 points up, +1 points down
        // Three rows of 1, 3 and 5 pixels, starting at the tip. With the tip at 10 and dir 1, they
        // are rows 10, 9 and 8, so the point is at the bottom.
        for (int i = 0; i < 3; ++i) Solid(c, {cx - i, tipY - dir * i, cx + i + 1, tipY - dir * i + 1}, color);
    };
    switch (symbol) {
        case 'v':
            tri(cy - 4, -1);
            tri(cy + 4, 1);
            break;
        case '5': tri(cy - 1, -1); break;
        case '6': tri(cy + 1, 1); break;
        case '3':  // left
        case '4':  // right
            for (int i = 0; i < 4; ++i) {
                // Four columns of 1, 3, 5 and 7 pixels: '3' has its tip at cx - 2 and widens to
                // the right, '4' has it at cx + 1 and widens to the left.
                const int x = symbol == '3' ? cx - 2 + i : cx + 1 - i;
                Solid(c, {x, cy - i, x + 1, cy + i + 1}, color);
            }
            break;
        case 'r':
            // Two diagonals over seven rows, each step two pixels wide; they meet in the middle
            // row, where i is 0.
            for (int i = -3; i <= 3; ++i) {
                Solid(c, {cx + i, cy + i, cx + i + 2, cy + i + 1}, color);
                Solid(c, {cx + i, cy - i, cx + i + 2, cy - i + 1}, color);
            }
            break;
        case 's': {
            QPainter* p = c.Painter();
            if (!p) break;
            QFont f("DejaVu Sans");
            f.setPixelSize(std::max(6, box.Height()));
            f.setBold(true);
            p->setFont(f);
            p->setPen(ToQColor(color));
            p->drawText(QRect(box.Left, box.Top, box.Width(), box.Height()), Qt::AlignCenter, "?");
            break;
        }
        default: break;
    }
}
}  // namespace plat

#include <QGuiApplication>
#include <QScreen>

namespace plat {
// Only the screen size is asked of the system. The other values are constants, so layouts built on
// them do not vary with the desktop's theme, and an unknown index gives 0.
int GetSystemMetrics(int index) {
    switch (index) {
        case SM_CXSCREEN:
        case SM_CYSCREEN: {
            QScreen* s = QGuiApplication::primaryScreen();
            // Without a screen the size is taken as 800 by 600.
            if (!s) return index == SM_CXSCREEN ? 800 : 600;
            return index == SM_CXSCREEN ? s->geometry().width() : s->geometry().height();
        }
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL: return 16;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CYSMCAPTION: return 15;
        default: return 0;
    }
}
}  // namespace plat
