/*
 * Places a toolbar's items and, for a floating one, works out the sizes it can take and picks one
 * during a drag. LayoutToolbar walks the items group by group with x running along the bar and y
 * across it, swapping the two only when it writes bounds and the client size. BeginToolbarResize
 * measures floating layouts over a range of wrap widths. TrackToolbarResize then turns each drag
 * position into one of those sizes and the wrap width that belongs to it.
 */
#include "controls/toolbars/ToolbarLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace dockkit {

int ToolbarThickness(const std::vector<ToolbarItem>& items, TBarOrientation orientation) {
    int t = kMinRowThickness;
    for (const ToolbarItem& it : items)
        if (!it.separator) t = std::max(t, orientation == boVertical ? it.width : it.height);
    return t;
}

ToolbarLayout LayoutToolbar(const std::vector<ToolbarItem>& items, TBarOrientation orientation, bool docked,
                            int floatRightX, int rowThickness) {
    ToolbarLayout out;
    const bool vertical = orientation == boVertical;
    const bool floating = !docked;
    // A docked or one-row toolbar keeps this maximum, so neither wrap test below can succeed. The
    // sums compared with it are 64-bit, so a long group cannot overflow them.
    std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    if (floating && floatRightX != 0) {
        int widest = 0;
        for (const ToolbarItem& it : items)
            if (!it.separator) widest = std::max(widest, it.width);
        // The limit has room for the widest item and both 4 pixel margins, so every item fits on a
        // row by itself: a widest item of 60 raises a wrap width of 50 to 68.
        limit = std::max<std::int64_t>(floatRightX, widest + 8);
    }
    const int thickness = ToolbarThickness(items, orientation);
    const int rt = rowThickness > 0 ? rowThickness : thickness;
    const int left = floating ? 4 : 0, top = floating ? 2 : 0, right = floating ? 4 : 0, bottom = floating ? 1 : 0;

    out.bounds.resize(items.size());
    int y = top, x = left, maxX = x;
    int maxXBeforeSep = maxX;
    bool needWrap = false;
    int prevSep = -1;  // the separator that ended the previous group, if one did
    std::size_t i = 0;
    for (int group = 0; i < items.size(); ++group) {
        // The group runs to the first separator, which it keeps.
        std::size_t end = i;
        std::int64_t groupLength = 0;
        while (end < items.size()) {
            const ToolbarItem& it = items[end++];
            if (it.separator) break;
            groupLength += vertical ? it.height : it.width;
        }
        // A group that does not fit moves down as a whole: at x 60 with limit 100, a group of 40
        // needs 60 + 40 + 4 = 104 and wraps. Its closing separator is not counted in groupLength.
        // needWrap forces the break after a group that was itself split over rows.
        if (needWrap || x + groupLength + right > limit) {
            needWrap = false;
            x = left;
            if (group > 0) {
                // The 6 extra pixels make room for the line between the groups; a wrap inside a
                // group moves down by the thickness alone.
                y += thickness + 6;
                if (prevSep >= 0) {
                    // The separator that ended the row above gives way to a line. Its length is
                    // taken back out of maxX and its rectangle shrinks to no width, so it does not
                    // widen the window.
                    maxX = maxXBeforeSep;
                    TRect& b = out.bounds[static_cast<std::size_t>(prevSep)];
                    b.Right = b.Left;
                    out.lines.push_back({y, items[static_cast<std::size_t>(prevSep)].blank});
                }
            }
        }
        maxX = std::max(maxX, x);
        prevSep = -1;
        for (; i < end; ++i) {
            const ToolbarItem& c = items[i];
            int len = c.separator ? (vertical ? c.sizeVert : c.sizeHorz) : (vertical ? c.height : c.width);
            // Separators are exempt, so one never starts a row by wrapping; it may run past the
            // limit instead.
            if (floating && !c.separator && x + std::int64_t(len) + right > limit) {
                x = left;
                y += thickness;
                needWrap = true;
            }
            if (c.separator) {
                maxXBeforeSep = maxX;
                prevSep = static_cast<int>(i);
            }
            // Items are centred across the row: a height of 22 in a row of 30 starts 4 pixels
            // down. Separators fill the full row thickness.
            TRect& b = out.bounds[i];
            if (vertical)
                b = c.separator ? Bounds(y, x, rt, c.sizeVert) : Bounds(y + (rt - c.width) / 2, x, c.width, c.height);
            else
                b = c.separator ? Bounds(x, y, c.sizeHorz, rt) : Bounds(x, y + (rt - c.height) / 2, c.width, c.height);
            x += len;
            maxX = std::max(maxX, x);
        }
    }
    if (items.empty()) maxX = left + 8;
    int along = maxX + right;
    // This uses the toolbar's own thickness, even when a thicker dock row was used for centring.
    int across = y + thickness + bottom;
    out.clientSize = vertical ? TSize{across, along} : TSize{along, across};
    return out;
}

ToolbarResize BeginToolbarResize(TToolWindowEdge edge, const std::vector<ToolbarItem>& items, int floatRightX,
                                 TSize currentWindowSize, const FloatingFrame& frame) {
    (void)floatRightX;  // the sizes do not depend on the present wrap width
    ToolbarResize s;
    s.edge = edge;
    s.newFloatRightX = floatRightX;
    auto measure = [&](int wrap) { return LayoutToolbar(items, boFloating, false, wrap).clientSize; };
    TSize one = measure(0);
    s.sizes.push_back(frame.Window(one));
    int lowest = ToolbarThickness(items, boFloating) + 8;
    // When width 200 lays out only 170 wide, widths 199 to 171 are passed over and measuring
    // resumes at 170. Only widths that the layout fills exactly are offered.
    int skipAbove = std::numeric_limits<int>::max();
    for (int w = one.cx - 1; w >= lowest; --w) {
        if (w > skipAbove) continue;
        TSize m = measure(w);
        if (m.cx != w) {
            skipAbove = m.cx;
            continue;
        }
        TSize win = frame.Window(m);
        // Among successive sizes of equal height the narrowest stays: 150 x 50 replaces 180 x 50.
        if (s.sizes.back().cy == win.cy) s.sizes.back() = win;
        else if (std::find(s.sizes.begin(), s.sizes.end(), win) == s.sizes.end()) s.sizes.push_back(win);
    }
    const bool side = edge == twLeft || edge == twRight;
    std::stable_sort(s.sizes.begin(), s.sizes.end(),
                     [side](TSize a, TSize b) { return side ? a.cx > b.cx : a.cy > b.cy; });
    // Largest first puts the one-row size, the widest and lowest, at the front for a side edge and
    // at the back for top or bottom.
    s.unwrapped = side ? 0 : static_cast<int>(s.sizes.size()) - 1;
    int current = side ? currentWindowSize.cx : currentWindowSize.cy;
    for (TSize z : s.sizes) {
        int d = std::abs((side ? z.cx : z.cy) - current);
        // Snapping must not swallow a neighbouring size: if the nearest one is 9 pixels away, the
        // distance drops from 12 to 8.
        if (d != 0) s.snapDistance = std::min(s.snapDistance, d - 1);
    }
    s.snapDistance = std::max(0, s.snapDistance);
    return s;
}

void TrackToolbarResize(ToolbarResize& s, TRect& newRect, const TRect& startRect, const FloatingFrame& frame) {
    if (s.sizes.empty()) return;
    const bool side = s.edge == twLeft || s.edge == twRight;
    auto axis = [side](TSize z) { return side ? z.cx : z.cy; };
    int current = side ? startRect.Width() : startRect.Height();
    int dist = side ? newRect.Width() : newRect.Height();
    bool beyond = dist > current;
    // The present size holds the edge until it first changes, and again when the cursor crosses to
    // the other side of it.
    if ((!s.changed || beyond != s.side) && std::abs(dist - current) <= s.snapDistance) dist = current;
    s.side = beyond;

    const int n = static_cast<int>(s.sizes.size());
    int chosen;
    // The choice runs ahead of the cursor. With sizes 200, 150 and 100, growing from 100 to 120
    // gives 150, the smallest size above; shrinking from 200 to 120 gives 100, the largest not
    // above. Past either end the outermost size is used.
    if (dist > current) {
        chosen = 0;
        for (int i = 0; i < n && axis(s.sizes[static_cast<std::size_t>(i)]) > dist; ++i) chosen = i;
    } else {
        chosen = n - 1;
        for (int i = n - 1; i >= 0 && axis(s.sizes[static_cast<std::size_t>(i)]) <= dist; --i) chosen = i;
    }
    TSize z = s.sizes[static_cast<std::size_t>(chosen)];
    if (s.edge == twLeft || s.edge == twTop)
        newRect = {startRect.Right - z.cx, startRect.Bottom - z.cy, startRect.Right, startRect.Bottom};
    else
        newRect = {startRect.Left, startRect.Top, startRect.Left + z.cx, startRect.Top + z.cy};
    // The wrap width is a client width, so both side frames come off: 158 with a frame of 4 gives
    // 150.
    s.newFloatRightX = chosen == s.unwrapped ? 0 : z.cx - 2 * frame.frame;
    s.changed = newRect != startRect;
}

}  // namespace dockkit
