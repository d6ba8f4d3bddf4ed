#pragma once
// What the window manager is told about our windows beyond what the toolkit's
// window flags say.
class QByteArray;
class QWidget;

namespace plat {

// A small tool window that belongs to its owner's window: no entry of its own
// in the taskbar or the pager, and shown in the normal state, never iconic.
// Called while the window is hidden, before each show (a window manager drops
// these states when a window is unmapped). Nothing on displays other than X11.
void PrepareToolWindowShow(QWidget* window);

// Each native event of such a window: at every map the window manager is asked
// for those states once more, as a mapped window asks for them, for a window
// manager that handles the unmap after the states were set for the next map
// drops them again. True when the event tells that the window manager has
// withdrawn the window (it stopped managing it). Nothing on displays other
// than X11.
bool ToolWindowNativeEvent(QWidget* window, const QByteArray& eventType, void* message);

}  // namespace plat
