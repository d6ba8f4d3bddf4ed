/*
 * Computes drag and resize geometry from its arguments alone, keeping no state between calls.
 * Rectangles exclude their right and bottom edges, hence the many "- 1" terms. For a drag, the
 * outline from OutlineAt can be handed to DockCatches, which combines cursor reach with real
 * overlap.
 */
#include "controls/toolbars/DragTarget.h"

#include <algorithm>

namespace dockkit {

// Scales the grab point to the new size: taken at 50 of extent 100, a window now 201 wide starts
// 100 pixels left of the cursor.
TRect OutlineAt(TPoint p, TSize size, const Grab& grab) {
    int left = p.x - MulDiv(size.cx - 1, grab.point.x, grab.extent.x);
    int top = p.y - MulDiv(size.cy - 1, grab.point.y, grab.extent.y);
    return Bounds(left, top, size.cx, size.cy);
}

bool DockCatches(TRect r, bool vertical, TPoint p, const Grab& grab, const TRect& outline) {
    // A dock without thickness still catches along a line.
    if (vertical && r.Width() == 0) r = {r.Left - 1, r.Top, r.Right + 1, r.Bottom};
    if (!vertical && r.Height() == 0) r = {r.Left, r.Top - 1, r.Right, r.Bottom + 1};
    // The reach outside the dock depends on the grab point. Taken at its left edge, a window is
    // caught up to 32 pixels left of the dock and none to the right; taken in the middle, 16 on
    // both sides.
    int a = MulDiv(32, grab.point.x, grab.extent.x);
    int b = MulDiv(20, grab.point.y, grab.extent.y);
    if (p.x < r.Left - (32 - a) || p.x > r.Right - 1 + a) return false;
    if (vertical && (p.y < r.Top || p.y >= r.Bottom)) return false;
    if (p.y < r.Top - (20 - b) || p.y > r.Bottom - 1 + b) return false;
    TRect common;
    return IntersectRect(common, outline, r);
}

TPoint ClampInto(TPoint p, const TRect& r) {
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp does
    // not allow; an empty rectangle yields its top-left.
    return {std::clamp(p.x, r.Left, std::max(r.Left, r.Right - 1)),
            std::clamp(p.y, r.Top, std::max(r.Top, r.Bottom - 1))};
}

TRect KeepReachable(TRect o, const TRect& workArea, int frame, int caption) {
    TRect s = workArea.Inflated(-(frame + 4), -(frame + 4));
    if (o.Bottom <= s.Top) o = o.Offset(0, s.Top - o.Bottom);
    else if (o.Top >= s.Bottom) o = o.Offset(0, s.Bottom - o.Top);
    if (o.Right <= s.Left) o = o.Offset(s.Left - o.Right, 0);
    else if (o.Left >= s.Right) o = o.Offset(s.Right - o.Left, 0);
    // With work area top 0, frame 4 and caption 15, s.Top is 8 and the outline's top stops at -7,
    // leaving 11 caption rows on the work area.
    int highest = s.Top + 4 - frame - caption;
    if (o.Top < highest) o = o.Offset(0, highest - o.Top);
    return o;
}

TRect KeepOnScreen(TRect w, const TRect& wa, bool onlyIfWhollyOff) {
    TRect common;
    if (onlyIfWhollyOff && IntersectRect(common, w, wa)) return w;
    if (w.Right > wa.Right) w = w.Offset(wa.Right - w.Right, 0);
    if (w.Bottom > wa.Bottom) w = w.Offset(0, wa.Bottom - w.Bottom);
    // Must follow the right-edge step: a 900-wide window at 100 in an 800-wide area first moves to
    // -100, then to 0.
    if (w.Left < wa.Left) w = w.Offset(wa.Left - w.Left, 0);
    if (w.Top < wa.Top) w = w.Offset(0, wa.Top - w.Top);
    return w;
}

TRect CloseButtonRect(TSize window, int frame, int caption) {
    int side = caption - 1;
    return {window.cx - frame - side, frame, window.cx - frame, frame + side};
}

THitCode FloatingHitTest(TPoint p, const FloatingHitInfo& info) {
    const int w = info.window.cx, h = info.window.cy, f = info.frame;
    TRect captionRect{f, f, w - f, f + info.caption - 1};
    // Tested before the edges, so the caption and its close button win where the edge bands touch
    // them.
    if (captionRect.Contains(p)) {
        if (info.closeButton && CloseButtonRect(info.window, f, info.caption).Contains(p)) return htClose;
        return htClient;
    }
    if (!info.sizeable) return htClient;
    const bool left = p.x < f, right = p.x >= w - f - 1, top = p.y < f, bottom = p.y >= h - f - 1;
    if (!info.cornerSizing) {
        if (top) return htTop;
        if (bottom) return htBottom;
        if (left) return htLeft;
        if (right) return htRight;
        return htClient;
    }
    // Corners reach along both edges, 18 pixels for caption 15 and frame 4, and must be tested
    // before the plain edges.
    const int corner = info.caption + f - 1;
    const bool nearLeft = p.x < corner, nearRight = p.x >= w - corner;
    const bool nearTop = p.y < corner, nearBottom = p.y >= h - corner;
    if ((top && nearLeft) || (left && nearTop)) return htTopLeft;
    if ((top && nearRight) || (right && nearTop)) return htTopRight;
    if ((bottom && nearLeft) || (left && nearBottom)) return htBottomLeft;
    if ((bottom && nearRight) || (right && nearBottom)) return htBottomRight;
    if (top) return htTop;
    if (bottom) return htBottom;
    if (left) return htLeft;
    if (right) return htRight;
    return htClient;
}

TRect ResizedRect(const TRect& start, THitCode edges, TPoint travel, TSize minimum) {
    TRect r = start;
    const bool left = edges == htLeft || edges == htTopLeft || edges == htBottomLeft;
    const bool right = edges == htRight || edges == htTopRight || edges == htBottomRight;
    const bool top = edges == htTop || edges == htTopLeft || edges == htTopRight;
    const bool bottom = edges == htBottom || edges == htBottomLeft || edges == htBottomRight;
    if (left) {
        r.Left += travel.x;
        // The dragged edge gives way, never the opposite one: 100 to 300 with travel 150 and
        // minimum 80 ends at 220 to 300.
        if (r.Width() < minimum.cx) r.Left = r.Right - minimum.cx;
    }
    if (right) {
        r.Right += travel.x;
        if (r.Width() < minimum.cx) r.Right = r.Left + minimum.cx;
    }
    if (top) {
        r.Top += travel.y;
        if (r.Height() < minimum.cy) r.Top = r.Bottom - minimum.cy;
    }
    if (bottom) {
        r.Bottom += travel.y;
        if (r.Height() < minimum.cy) r.Bottom = r.Top + minimum.cy;
    }
    return r;
}

}  // namespace dockkit
