/*
 * Decides which scroll bars show, extends the content rectangle and works out how far content
 * moves. Edges are measured from the client, so scrolled content has a negative near edge.
 * LayoutRange makes the content at least as large as the client, which ScrollTarget relies on for
 * its lower limit.
 */
#include "controls/ScrollMath.h"

#include <algorithm>

#include "platform/forms/ScrollCodes.h"

namespace kw {

ScrollLayout LayoutRange(const ScrollFrame& f, TRect r) {
    int cw = f.ClientWidth(f.vShown), ch = f.ClientHeight(f.hShown);
    bool needH = r.Left < 0 || r.Right > cw;
    bool needV = r.Top < 0 || r.Bottom > ch;
    ScrollLayout out;
    // One bar takes room from the other axis: in 200 x 100 with 16 px bars and none shown, content
    // of 190 x 150 needs the vertical bar, which leaves a width of 184, so the horizontal one
    // shows too.
    out.showH = needH || (needV && r.Right > f.ClientWidth(true));
    out.showV = needV || (needH && r.Bottom > f.ClientHeight(true));
    r.Left = std::min(r.Left, 0);
    r.Right = std::max(r.Right, f.ClientWidth(out.showV));
    r.Top = std::min(r.Top, 0);
    r.Bottom = std::max(r.Bottom, f.ClientHeight(out.showH));
    out.content = r;
    return out;
}

int ScrollTarget(int code, int thumbPos, int a, int client, int content, int increment, bool tracking) {
    switch (code) {
        case SB_LINEUP: a += increment; break;
        case SB_LINEDOWN: a -= increment; break;
        case SB_PAGEUP: a += client; break;
        case SB_PAGEDOWN: a -= client; break;
        case SB_THUMBTRACK:
            if (tracking) a = -thumbPos;
            break;
        case SB_THUMBPOSITION: a = -thumbPos; break;
        case SB_TOP: a = 0; break;
        case SB_BOTTOM: a = client - content; break;
        default: break;
    }
    if (a > 0) a = 0;
    // With client 100 and content 250 the edge stays within -150..0; a page down from -100 stops
    // at -150.
    if (a < client - content) a = client - content;
    return a;
}

TPoint AdjustToClient(const TRect& c, int cw, int ch) {
    TPoint d;
    // Content at -150..100 in a client grown to 140 moves by 40, which closes the gap at the far
    // edge.
    if (c.Width() > cw) {
        if (c.Right < cw) d.x = cw - c.Right;
    } else if (c.Left < 0) {
        d.x = -c.Left;
    }
    if (c.Height() > ch) {
        if (c.Bottom < ch) d.y = ch - c.Bottom;
    } else if (c.Top < 0) {
        d.y = -c.Top;
    }
    return d;
}

}  // namespace kw
