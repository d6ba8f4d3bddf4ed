/*
 * Picks a screen for a point or a rectangle and returns its available area. Screens are chosen by
 * their full geometry, so a point on a panel still belongs to that panel's screen; only the result
 * leaves the panels out.
 */
#include "platform/forms/Monitors.h"

#include <QGuiApplication>
#include <QScreen>

#include <cstdint>
#include <limits>

namespace plat {
namespace {
TRect ToRect(const QRect& q) { return Bounds(q.x(), q.y(), q.width(), q.height()); }

// Squared distance from p to the nearest point of r.
std::int64_t Distance2(const QRect& r, TPoint p) {
    // QRect::right() is the last column inside: a screen at 0 with width 1920 ends at 1919, so x
    // 1925 is 6 away. A point inside gives 0 on both axes.
    std::int64_t dx = p.x < r.left() ? r.left() - p.x : p.x > r.right() ? p.x - r.right() : 0;
    std::int64_t dy = p.y < r.top() ? r.top() - p.y : p.y > r.bottom() ? p.y - r.bottom() : 0;
    return dx * dx + dy * dy;
}

QScreen* NearestScreen(TPoint p) {
    QScreen* best = QGuiApplication::primaryScreen();
    std::int64_t bestD = std::numeric_limits<std::int64_t>::max();
    for (QScreen* s : QGuiApplication::screens()) {
        std::int64_t d = Distance2(s->geometry(), p);
        // On a tie the screen listed first wins. With no screens at all the result is the primary
        // screen, which is then null.
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    return best;
}

TRect WorkArea(QScreen* s) {
    // A fixed area stands in when there is no screen, so callers always get a usable rectangle.
    if (!s) return {0, 0, 800, 600};
    return ToRect(s->availableGeometry());
}
}  // namespace

TRect WorkAreaOfPoint(TPoint p) { return WorkArea(NearestScreen(p)); }

TRect WorkAreaOfRect(const TRect& r) {
    QScreen* best = nullptr;
    std::int64_t bestArea = 0;
    for (QScreen* s : QGuiApplication::screens()) {
        TRect i;
        if (!IntersectRect(i, r, ToRect(s->geometry()))) continue;
        std::int64_t area = std::int64_t(i.Width()) * i.Height();
        if (area > bestArea) {
            bestArea = area;
            best = s;
        }
    }
    // A rectangle that is empty or lies off every screen shares no area, so its centre decides.
    if (!best) best = NearestScreen({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
    return WorkArea(best);
}

int MonitorCount() { return static_cast<int>(QGuiApplication::screens().size()); }
}  // namespace plat
