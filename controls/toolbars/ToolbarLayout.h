#pragma once
// How a toolbar lines up its controls: one row on a horizontal dock, one
// column on a vertical dock, and when floating, rows that wrap at a chosen
// width. Separators split the controls into groups (a group ends after each
// separator); floating rows wrap preferably between groups. Also the sizes a
// floating toolbar offers while its edge is dragged. Plain logic, no windows.
#include <vector>

#include "controls/toolbars/DockTypes.h"
#include "platform/forms/Geometry.h"

namespace dockkit {

// One visible child of a toolbar, in layout order.
struct ToolbarItem {
    int width = 0;
    int height = 0;
    bool separator = false;
    int sizeHorz = 6;  // a separator's length along a horizontal toolbar
    int sizeVert = 6;  // ... along a vertical one
    bool blank = false;
};

// A line drawn between two wrapped rows of a floating toolbar, at the new
// row's across position.
struct SeparatorLine {
    int y = 0;
    bool blank = false;
    friend bool operator==(const SeparatorLine&, const SeparatorLine&) = default;
};

struct ToolbarLayout {
    TSize clientSize;
    std::vector<TRect> bounds;  // per item, in client coordinates
    std::vector<SeparatorLine> lines;
};

// The thickness of a toolbar's row for an orientation: its thickest
// non-separator (width on vertical docks, height otherwise), at least 8.
int ToolbarThickness(const std::vector<ToolbarItem>& items, TBarOrientation orientation);

// Lays the items out. docked: in a dock of that orientation (no margins, no
// wrapping); else floating with the wrap width floatRightX (0: one row).
// rowThickness is the dock row's thickness the children are centred in (0:
// the toolbar's own thickness).
ToolbarLayout LayoutToolbar(const std::vector<ToolbarItem>& items, TBarOrientation orientation, bool docked,
                            int floatRightX, int rowThickness = 0);

// The floating window's frame: the frame width on every side and the caption
// height on top.
struct FloatingFrame {
    int frame = 4;
    int caption = 15;
    TSize Window(TSize client) const { return {client.cx + 2 * frame, client.cy + 2 * frame + caption}; }
};

// An interactive resize of a floating toolbar by one edge: the window sizes
// whose layouts really fit, and the snapping near the present size.
struct ToolbarResize {
    TToolWindowEdge edge = twRight;
    std::vector<TSize> sizes;  // sorted: largest first along the resize axis
    int unwrapped = 0;         // index of the one-row layout's size
    int newFloatRightX = 0;
    bool changed = false;
    bool side = false;         // the cursor was beyond the present size
    int snapDistance = 12;
};

ToolbarResize BeginToolbarResize(TToolWindowEdge edge, const std::vector<ToolbarItem>& items, int floatRightX,
                                 TSize currentWindowSize, const FloatingFrame& frame);
// newRect comes in with the dragged edge at the cursor and leaves as the
// chosen size, the edge opposite the dragged one kept where startRect has it.
void TrackToolbarResize(ToolbarResize& state, TRect& newRect, const TRect& startRect, const FloatingFrame& frame);

}  // namespace dockkit
