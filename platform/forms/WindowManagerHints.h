#pragma once
// What the window manager is told about our windows beyond what the toolkit's
// window flags say.
class QWidget;

namespace plat {

// A small tool window that belongs to its owner's window: no entry of its own
// in the taskbar or the pager, and shown in the normal state, never iconic.
// Called while the window is hidden, before each show (a window manager drops
// these states when a window is unmapped). Nothing on displays other than X11.
void PrepareToolWindowShow(QWidget* window);

}  // namespace plat
