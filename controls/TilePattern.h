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
// pixels high, for content whose tile grid starts at `origin`. Row k of the
// grid (k = 0 at the origin) starts k x shift to the right of the origin,
// wrapped to the first tile at or left of the client's left edge, so the
// pattern moves with the content whichever way it scrolls. None for an
// empty tile.
std::vector<TPoint> TileRowStarts(TPoint origin, int tileWidth, int tileHeight, double shiftPercent, int height);

}  // namespace kw
