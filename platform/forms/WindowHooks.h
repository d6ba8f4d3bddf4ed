#pragma once
// Window hooks: procedures that hear of what happens to the application's
// windows, fed by one event filter on the application object. The same filter
// keeps the screen point of the latest mouse event, which is where the windows
// take the cursor to be (the platform's own cursor position does not follow
// synthetic input, and tests drive the windows with it).
//
// User-interface thread only.
#include <cstdint>

#include "platform/forms/Geometry.h"

class QWidget;
class TControl;

namespace plat {

enum THookEvent : int {
    hkActivateApp = 0,       // the application became active (wParam 1) or inactive (wParam 0)
    hkWindowPosChanged = 1,  // a top-level window was shown, hidden or changed its state (wParam: SWP_ flags)
    hkDestroyWindow = 2,     // a window is about to be destroyed, before its children
    hkMouseMove = 3,         // the mouse moved over a window (lParam: screen x in the low, y in the high 32 bits)
    hkMouseDown = 4,         // a button went down over a window, before it handles the press
                             // (wParam: the Qt::MouseButton; lParam: the screen point as for hkMouseMove)
};
// A set of events: bit (1 << event).
using THookEvents = unsigned;
constexpr THookEvents HookSet(THookEvent e) { return 1u << e; }

enum : unsigned { SWP_FRAMECHANGED = 0x0020, SWP_SHOWWINDOW = 0x0040, SWP_HIDEWINDOW = 0x0080 };

using THookProc = void (*)(THookEvent event, QWidget* window, std::intptr_t wParam, std::intptr_t lParam);

// Registers proc for a set of events; counted per proc, so each registration
// needs its own UnregisterHookUser. An exception a proc throws is swallowed.
void RegisterHookUser(THookProc proc, THookEvents events);
void UnregisterHookUser(THookProc proc);
int HookUserCount(THookProc proc);

// The screen point of the latest mouse event the application saw (when the
// mouse leaves a window of ours, the platform's own cursor position).
TPoint CursorPos();
// The control under a screen point, enabled or not; nullptr over no control of ours.
TControl* ControlAtPos(TPoint screen);
// True while one of the application's windows is the active window, and
// also when the active window went away by itself (hidden, destroyed or made
// a child control) while another window of ours can take the activation.
bool ApplicationActive();

// The layer's own input filters report the mouse events they take away.
void TrackCursor(TPoint screen);

// A press in a window of other code inside `holder`, which the toolkit never
// sees (ForeignWindowHost): the procs hear of it as of a press on holder
// (button: the Qt::MouseButton).
void NotifyForeignMouseDown(QWidget* holder, std::intptr_t button, TPoint screen);

// The layer calls this when a windowed control is about to be destroyed,
// before its children go.
void NotifyWindowDestroying(QWidget* window);

// Installs the filter (the application object does so when it is made).
void StartInputTracking();

}  // namespace plat
