#pragma once
// The scrolling canvas's arithmetic: which scroll bars a content rectangle
// needs, the rectangle kept, where a scroll action moves the content, and
// how a resize keeps the content in view. No Qt here.
#include "platform/forms/Geometry.h"

namespace kw {

// The frame the content is shown in: the client size with no scroll bar,
// the bars' thickness, and which bars show now.
struct ScrollFrame {
    int bareWidth = 0;   // client width without a vertical bar
    int bareHeight = 0;  // client height without a horizontal bar
    int vBarWidth = 16;
    int hBarHeight = 16;
    bool hShown = false;
    bool vShown = false;

    int ClientWidth(bool withV) const { return bareWidth - (withV ? vBarWidth : 0); }
    int ClientHeight(bool withH) const { return bareHeight - (withH ? hBarHeight : 0); }
};

struct ScrollLayout {
    TRect content;  // Left <= 0, Top <= 0, Right >= client width, Bottom >= client height
    bool showH = false;
    bool showV = false;
};

ScrollLayout LayoutRange(const ScrollFrame& f, TRect wanted);

// The content's new near edge (Left or Top) after a scroll code, held so that
// the content still covers the client; codes are the SB_* numbers.
int ScrollTarget(int code, int thumbPos, int nearEdge, int clientSize, int contentSize, int increment,
                 bool tracking);

// The move that keeps content in view after the client changed size.
TPoint AdjustToClient(const TRect& content, int clientWidth, int clientHeight);

}  // namespace kw
