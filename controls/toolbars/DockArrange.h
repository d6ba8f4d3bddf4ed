#pragma once
// How a dock lines up its bars in rows: the rows are numbered from 0 (at the
// top of a horizontal dock, at the left of a vertical one), each row is as
// thick as its thickest bar, bars are packed along their row so that none
// overlaps the one before it, a row that runs past the dock's far end is
// pushed back (never wrapped or shortened), and a full-size bar keeps a row to
// itself. Plain logic, no windows.
#include <vector>

#include "controls/toolbars/DockTypes.h"
#include "platform/forms/Geometry.h"

namespace dockkit {

// One docked bar as the arrangement sees it.
struct BarPlace {
    int id = 0;         // the caller's tag, carried along
    int row = 0;        // its row (read and written)
    int pos = 0;        // offset of its near end along the dock (read and written)
    int length = 0;     // its length along the dock now
    int thickness = 0;  // the thickness it measures for the dock's orientation
    bool fullSize = false;
    TRect bounds;       // written: where it goes, in the dock's client coordinates
};

struct Arrangement {
    std::vector<int> rowThicknesses;  // per row, index = row number
    int across = 0;                   // the client size the rows take across
};

// Arranges the bars (given in the dock's list order; they come back sorted by
// row, then position, in a stable order) in a dock whose client area is
// clientLength long; with limitToOneRow every bar goes to row 0 first.
Arrangement ArrangeBars(std::vector<BarPlace>& bars, bool vertical, int clientLength, bool limitToOneRow);

// Renumbers the rows in use to 0..n-1, keeping their order.
void CompactRows(std::vector<int>& rows);
// The largest row in use, -1 for none.
int LastUsedRow(const std::vector<int>& rows);
// Per row 0..LastUsedRow: the thickest bar's thickness, at least kMinRowThickness.
std::vector<int> BuildRowThicknesses(const std::vector<BarPlace>& bars);

// The row a point across the dock (client coordinates) falls into. A 5-pixel
// band on each side of every row boundary, and the first 5 pixels of the dock,
// ask for a new row before that row (insertBefore); beyond the last row lies
// the open row lastUsedRow + 1. rowThickness(i) gives row i's thickness.
int RowAtPoint(int across, const std::vector<int>& rowThicknesses, int lastUsedRow, bool& insertBefore);

}  // namespace dockkit
