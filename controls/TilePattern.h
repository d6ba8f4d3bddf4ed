#pragma once
// Where the rows of a brick-pattern background start. No Qt here.
#include <vector>

#include "platform/forms/Geometry.h"

namespace kw {

// The sideways shift of each row against the one above: width x percent /
// 100 truncated, taken round the tile width (so any percentage gives the
// pattern it means, without gaps at the left edge).
int TileRowShift(int tileWidth, double shiftPercent);

// The start of every row of tiles that shows in a client area `height`
// pixels high, for content whose tile grid starts at `origin`. The first row
// is the first grid tile at or before the client's top-left and is never
// shifted; each further row starts one shift to the right of the row above,
// wrapped back by a tile width where it would leave a gap at the left. So a
// vertical scroll moves the grid with the content, while the brick offset
// of the visible rows alternates with the scroll position. None for an
// empty tile.
std::vector<TPoint> TileRowStarts(TPoint origin, int tileWidth, int tileHeight, double shiftPercent, int height);

}  // namespace kw
