/*
 * Edits a closed spline through a ring of control points, stored around a centre of 0,0 with y
 * upwards. A press picks what the drag will do, a move changes the points and a release fires
 * OnChange. Each change to the points is followed by RenderAndShow, which redraws an off-screen
 * bitmap that Paint copies. firstIndex_ and dragged_ are indexes into the list, so inserting or
 * erasing a point must adjust them.
 */
#include "controls/KWTrigSplineEdit.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/Exceptions.h"

namespace {
// Pixels stay well inside the int range whatever a figure dragged off the
// square holds.
int ToPixel(float v) {
    // Written as a negated comparison so that NaN, which fails every comparison, also ends here
    // and never reaches the cast, where it would be undefined.
    if (!(v > -1e6f)) return -1000000;
    if (!(v < 1e6f)) return 1000000;
    return static_cast<int>(v);
}
// Keeps a dragged point's marker inside the control: at width 151 the scale is 74, so 0.98 lands
// on pixel 75 + 72.52, cut to 147.
float Clamp98(float v) { return v < -0.98f ? -0.98f : v > 0.98f ? 0.98f : v; }
}  // namespace

KWTrigSplineEdit::KWTrigSplineEdit(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse | csOpaque);
    points_ = {{0.0f, 0.5f}, {-0.5f, -0.2f}, {0.5f, -0.2f}};
    SetBounds(0, 0, 151, 151);
}

KWTrigSplineEdit::~KWTrigSplineEdit() = default;

const TFloatPoint& KWTrigSplineEdit::At(int i) const {
    int n = static_cast<int>(points_.size());
    // C++ % keeps the sign, hence the second step: with 3 points, -1 gives -1, then 2. The list
    // must not be empty, or this divides by zero.
    return points_[static_cast<std::size_t>((i % n + n) % n)];
}

TPoint KWTrigSplineEdit::PixelOf(const TFloatPoint& p) const {
    return {ToPixel(centreX_ + p.x * scaleX_), ToPixel(centreY_ - p.y * scaleY_)};
}

std::string KWTrigSplineEdit::CommaText() const { return kw::FormatCurveText(points_, firstIndex_); }

void KWTrigSplineEdit::SetCommaText(const std::string& text) {
    std::vector<TFloatPoint> pts;
    try {
        // Parsed into a local list, so text that fails to parse leaves the present curve as it
        // was.
        pts = kw::ParseCurveText(text);
    } catch (const kw::CurveNumberError& e) {
        throw EConvertError(e.what());
    } catch (const kw::CurveShapeError& e) {
        throw Exception(e.what());
    }
    points_ = std::move(pts);
    firstIndex_ = 0;
    dragged_ = -1;
    RenderAndShow();
    RecomputeBounds();
}

void KWTrigSplineEdit::SetEditMode(KWTrigSplineEditMode m) {
    editMode_ = m;
    // Dragging a single point does not update bounds_, so they are refreshed before a move relies
    // on them.
    if (m == emMove) RecomputeBounds();
}

void KWTrigSplineEdit::SetBounds(int left, int top, int width, int height) {
    TCustomControl::SetBounds(left, top, width, height);
    // Half the width less 3 pixels, so -1..1 fits inside the frame. Below a width of 4 the scale
    // is not positive, which the mouse handlers test before dividing by it.
    scaleX_ = (Width() - 3) / 2.0f;
    scaleY_ = (Height() - 3) / 2.0f;
    centreX_ = Width() / 2;
    centreY_ = Height() / 2;
    RenderAndShow();
    RecomputeBounds();
}

void KWTrigSplineEdit::RecomputeBounds() {
    TRect b{};
    for (std::size_t i = 0; i < points_.size(); ++i) {
        TPoint p = PixelOf(points_[i]);
        TRect r{p.x, p.y, p.x, p.y};
        // The first point starts the box; otherwise the empty rectangle at 0,0 would always be
        // included. The box spans the control points, not the curve.
        b = i == 0 ? r : TRect{std::min(b.Left, p.x), std::min(b.Top, p.y), std::max(b.Right, p.x), std::max(b.Bottom, p.y)};
    }
    bounds_ = b.Inflated(5, 5);
}

int KWTrigSplineEdit::PointAt(int x, int y) const {
    for (std::size_t i = 0; i < points_.size(); ++i) {
        TPoint p = PixelOf(points_[i]);
        // Where markers overlap, the lowest index wins.
        if (p.x - 2 <= x && x <= p.x + 3 && p.y - 2 <= y && y <= p.y + 3) return static_cast<int>(i);
    }
    return -1;
}

// The first segment, in ring order, with a chord (every fourth sample) that
// meets a diagonal of the 9 x 9 box round the pointer.
int KWTrigSplineEdit::SegmentAt(int x, int y) const {
    TPoint d1a{x - 4, y - 4}, d1b{x + 4, y + 4}, d2a{x + 4, y - 4}, d2b{x - 4, y + 4};
    int n = static_cast<int>(points_.size());
    for (int k = 0; k < n; ++k) {
        // Segment k is shaped by the four points ending at k; At wraps the negative indexes, which
        // closes the curve.
        const TFloatPoint &a = At(k - 3), &b = At(k - 2), &c = At(k - 1), &d = At(k);
        TPoint prev = PixelOf(kw::SplineSample(a, b, c, d, 0));
        for (int i = 4; i < kw::kSplineSteps; i += 4) {
            TPoint cur = PixelOf(kw::SplineSample(a, b, c, d, i));
            if (kw::SegmentsMeet(prev, cur, d1a, d1b) || kw::SegmentsMeet(prev, cur, d2a, d2b)) return k;
            prev = cur;
        }
    }
    return -1;
}

void KWTrigSplineEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    lastX_ = x;
    lastY_ = y;
    dragged_ = -1;
    int pressed = PointAt(x, y);
    int n = static_cast<int>(points_.size());
    if (shift.Contains(ssCtrl)) {
        if (pressed >= 0 && n > kw::kMinSplinePoints) {
            points_.erase(points_.begin() + pressed);
            // Keeps the start on the same point: erasing 1 turns a start of 3 into 2. If the start
            // itself is erased, its predecessor takes over, or the new point 0 when it was 0.
            if (firstIndex_ >= pressed && firstIndex_ > 0) --firstIndex_;
            RenderAndShow();
        }
    } else if (shift.Contains(ssShift)) {
        if (pressed >= 0) {
            firstIndex_ = pressed;
            RenderAndShow();
        }
    } else if (pressed >= 0) {
        dragged_ = pressed;
    } else if (int k = SegmentAt(x, y); k >= 0 && scaleX_ > 0 && scaleY_ > 0) {
        // The new point goes between the segment's middle two, k - 2 and k - 1. With 3 points,
        // segment 2 inserts at 1, segment 0 at 2, and segment 1 at 3, the end of the list.
        int at = k < 2 ? k - 1 + n : k - 1;
        // The inverse of PixelOf, so the point appears under the pointer.
        TFloatPoint p{(x - centreX_) / scaleX_, -(y - centreY_) / scaleY_};
        points_.insert(points_.begin() + at, p);
        dragged_ = at;
        if (firstIndex_ >= at) ++firstIndex_;
        RenderAndShow();
    }
    if (dragged_ >= 0) {
        editMode_ = emEdit;
    } else {
        // Runs after any deletion above, so the limits for the move fit the points that remain.
        // Ctrl and Shift presses come here too.
        RecomputeBounds();
        editMode_ = emMove;  // empty space drags the whole figure
    }
}

void KWTrigSplineEdit::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!MouseCapture()) return;
    // dy counts upwards, like the points' own y.
    int dx = x - lastX_, dy = lastY_ - y;
    if (scaleX_ > 0 && scaleY_ > 0) {
        if (editMode_ == emEdit && dragged_ >= 0 && dragged_ < SegmentCount()) {
            TFloatPoint& p = points_[static_cast<std::size_t>(dragged_)];
            p.x = Clamp98(p.x + dx / scaleX_);
            p.y = Clamp98(p.y + dy / scaleY_);
            RenderAndShow();
        } else if (editMode_ == emMove) {
            // The figure stays inside the control.
            if (bounds_.Left + dx < 0) dx = -bounds_.Left;
            // Cuts the step short at the edge: with Right at 140 and a client width of 151, a dx
            // of 20 becomes 11.
            if (bounds_.Right + dx > ClientWidth()) dx = ClientWidth() - bounds_.Right;
            if (bounds_.Top - dy < 0) dy = bounds_.Top;
            if (bounds_.Bottom - dy > ClientHeight()) dy = bounds_.Bottom - ClientHeight();
            for (TFloatPoint& p : points_) {
                p.x += dx / scaleX_;
                p.y += dy / scaleY_;
            }
            // Shifts the box by the step actually taken, with y turned back to pixels, so the next
            // move needs no recomputation.
            bounds_ = bounds_.Offset(dx, -dy);
            RenderAndShow();
        }
    }
    lastX_ = x;
    lastY_ = y;
}

void KWTrigSplineEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    // Fires once per release, whether or not the points changed; a drag in progress reports
    // nothing.
    if (OnChange) OnChange(this);
}

void KWTrigSplineEdit::Render() {
    int w = ClientWidth(), h = ClientHeight();
    if (w <= 0 || h <= 0) return;
    // The bitmap is replaced only when too small. After shrinking, the top left part is used and
    // the rest falls outside the client area.
    if (!scene_ || scene_->Width() < w || scene_->Height() < h) scene_ = std::make_unique<TBitmap>(w, h);
    TCanvas& c = scene_->Canvas();
    c.Brush().SetColor(clBlack);
    c.FillRect({0, 0, w, h});
    c.Brush().SetColor(clTeal);
    c.FrameRect({0, 0, w, h});
    // The curve.
    c.Pen().SetColor(clTeal);
    int n = SegmentCount();
    std::vector<TPoint> line(kw::kSplineSteps);
    for (int k = 0; k < n; ++k) {
        const TFloatPoint &a = At(k - 3), &b = At(k - 2), &cc = At(k - 1), &d = At(k);
        for (int i = 0; i < kw::kSplineSteps; ++i)
            line[static_cast<std::size_t>(i)] = PixelOf(kw::SplineSample(a, b, cc, d, i));
        c.Polyline(line);
    }
    // The points, the starting one in red.
    for (int i = 0; i < n; ++i) {
        TPoint p = PixelOf(points_[static_cast<std::size_t>(i)]);
        bool first = i == firstIndex_;
        c.Pen().SetColor(first ? clRed : clLime);
        c.Brush().SetColor(first ? clRed : clBlack);
        c.Rectangle(p.x - 2, p.y - 2, p.x + 3, p.y + 3);
    }
    c.Pen().SetColor(clBlue);
    c.MoveTo(centreX_ - 4, centreY_);
    c.LineTo(centreX_ + 4, centreY_);
    c.MoveTo(centreX_, centreY_ - 4);
    c.LineTo(centreX_, centreY_ + 4);
}

void KWTrigSplineEdit::RenderAndShow() {
    Render();
    Invalidate();
}

void KWTrigSplineEdit::Paint() {
    // Render makes no bitmap while the client area is empty, so the pointer is tested again before
    // drawing.
    if (!scene_) Render();
    if (scene_) Canvas().Draw(0, 0, *scene_);
}
