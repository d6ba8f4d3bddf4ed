#pragma once
// The geometry of moving and resizing tool windows: which dock catches the
// cursor while a window is dragged, where its outline goes, how a floating
// outline stays reachable, how a floating window is kept on the screen, and
// what part of a floating window's frame a point hits. Plain logic, no windows.
#include "platform/forms/Geometry.h"

namespace dockkit {

// Where the window was taken: the press in window coordinates (frame
// included) and the window's size less one, at the press.
struct Grab {
    TPoint point;
    TPoint extent;
};

// The outline of a window of the given size with the cursor at p, placed so
// that the grab point keeps its relative place in it.
TRect OutlineAt(TPoint p, TSize size, const Grab& grab);

// Whether a dock whose window lies at dockRect on the screen catches the
// cursor p; outline is the window's outline for that dock.
bool DockCatches(TRect dockRect, bool vertical, TPoint p, const Grab& grab, const TRect& outline);

// A point held inside a rectangle.
TPoint ClampInto(TPoint p, const TRect& r);

// A floating outline that would lie wholly off the work area (shrunk by the
// frame + 4 on each side) is moved to touch it, and its top never climbs so
// high that less than a few pixels of its caption stay on the work area.
TRect KeepReachable(TRect outline, const TRect& workArea, int frame, int caption);

// A floating window moved into the work area (left if its right edge is
// beyond, up if its bottom is, then right if its left is before, down if its
// top is above, so the top-left wins on a window larger than the area);
// with onlyIfWhollyOff, only a window that shares nothing with the area moves.
TRect KeepOnScreen(TRect window, const TRect& workArea, bool onlyIfWhollyOff);

// What a point (window coordinates) hits on a floating window's frame.
enum THitCode {
    htClient,  // the client area and the caption: a press there moves the window
    htClose,
    htLeft,
    htRight,
    htTop,
    htBottom,
    htTopLeft,
    htTopRight,
    htBottomLeft,
    htBottomRight,
};
struct FloatingHitInfo {
    TSize window;
    int frame = 4;
    int caption = 15;
    bool closeButton = true;
    bool sizeable = true;
    bool cornerSizing = true;
};
THitCode FloatingHitTest(TPoint p, const FloatingHitInfo& info);
// The close button's square in window coordinates.
TRect CloseButtonRect(TSize window, int frame, int caption);

// A resize by the edges a hit code names: the dragged edges move by the
// cursor's travel from the start, then back as far as the minimum size needs.
TRect ResizedRect(const TRect& start, THitCode edges, TPoint travel, TSize minimum);

}  // namespace dockkit
