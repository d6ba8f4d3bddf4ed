#pragma once
// The places a tool window can be in and the sizes of its frame, shared by
// the docks, the tool windows and their logic. No Qt here.

enum TDockPosition { dpTop, dpBottom, dpLeft, dpRight };
// A set of dock positions: bit (1 << position).
using TDockableTo = unsigned;
constexpr TDockableTo DockSet(TDockPosition p) { return 1u << p; }
constexpr TDockableTo kAllDocks = DockSet(dpTop) | DockSet(dpBottom) | DockSet(dpLeft) | DockSet(dpRight);

// The orientation of a place: no dock, or a dock along a horizontal or a
// vertical edge.
enum TBarOrientation { boFloating, boHorizontal, boVertical };
constexpr TBarOrientation OrientationOfPosition(TDockPosition p) {
    return p == dpLeft || p == dpRight ? boVertical : boHorizontal;
}

// One-pixel lines at the edges of a dock: a set, bit (1 << line).
enum TDockBoundLine { blTop, blBottom, blLeft, blRight };
using TDockBoundLines = unsigned;
constexpr TDockBoundLines BoundSet(TDockBoundLine l) { return 1u << l; }

enum TDragHandleStyle { dhDouble, dhNone, dhSingle };
constexpr int DragHandleSize(TDragHandleStyle s) { return s == dhDouble ? 9 : s == dhSingle ? 6 : 0; }

// The edge of a floating window that a resize drags.
enum TToolWindowEdge { twLeft, twRight, twTop, twBottom };

namespace dockkit {
// A docked window's border on every side (its handle comes on top).
constexpr int kDockedBorder = 2;
// The smallest thickness of a dock's row; a row takes its thickness plus the
// bars' borders across.
constexpr int kMinRowThickness = 8;
constexpr int kRowBorders = 2 * kDockedBorder;
}  // namespace dockkit
