#pragma once
// Geometry and hit tests of the patcher's boxes and lines. No Qt here.
#include <vector>

#include "platform/forms/Geometry.h"

namespace kw {

enum class NodePart { None, Body, Inlet, Outlet };
struct NodeHit {
    NodePart part = NodePart::None;
    int index = -1;  // the port for an inlet or an outlet
};

// Width: the caption plus 14, or room for the tabs (20 each, plus 4).
// Height: the caption plus 14.
TSize NodeSize(TSize caption, int inletCount, int outletCount);
// Within 5 px of the top edge: inlet (x - Left - 2) / 20 when there is one,
// else the body; the same at the bottom edge for outlets.
NodeHit NodeHitTest(const TRect& node, int inletCount, int outletCount, int x, int y);

TRect InletTab(const TRect& node, int i);
TRect OutletTab(const TRect& node, int i);
TRect InletHighlight(const TRect& node, int i);
TRect OutletHighlight(const TRect& node, int i);
TPoint InletPoint(const TRect& node, int i);
TPoint OutletPoint(const TRect& node, int i);

// Within 2 px of the line from start (an outlet) to end (an inlet); a line
// that rises is hit anywhere in its bounding box.
bool ConnectionHitTest(TPoint start, TPoint end, int x, int y);

// Whether the line from start to end (its end point included, up to 2 px
// wide) may show in the area: whether their bounding boxes meet.
bool ConnectionMayShow(TPoint start, TPoint end, const TRect& area);

// A node is inside a rubber band when the two overlap with positive width
// and height (touching edges do not count).
bool BandSelects(const TRect& node, int x0, int y0, int x1, int y1);

// The scroll range: the union of the nodes inflated by 3 px; all zero for none.
TRect ContentRange(const std::vector<TRect>& nodes);

}  // namespace kw
