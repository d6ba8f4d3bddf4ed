#pragma once
// Modal mouse loops run by events instead of a nested message loop. While a
// session runs, the mouse and the keyboard belong to its owner and every mouse
// and key event of the application reaches the session's handler first:
// - a mouse move reports the screen point of the event;
// - a left release reports its point as a move and accepts; a left press or double click cancels; right and
//   middle buttons are swallowed;
// - Escape, pressed or released, cancels (or, where the session says so, is
//   ignored); the Ctrl key going down or up is reported; every other key goes
//   on as usual;
// - the owner being hidden or destroyed, or its mouse grab taken away, cancels.
// A quit request meets no loop of ours, so it simply goes on.
//
// One session at a time; user-interface thread only.
#include <QPointer>
#include <QWidget>

#include "platform/forms/Geometry.h"

namespace plat {

class CaptureHandler {
public:
    virtual ~CaptureHandler() = default;
    virtual void CaptureMove(TPoint screen) = 0;
    virtual void CaptureCtrl(bool down) { (void)down; }
    // The session is over; the mouse and keyboard are free again.
    virtual void CaptureEnd(bool accepted) = 0;
};

enum class CaptureEscape { Cancels, Ignored };

class MouseCapture {
public:
    // Starts a session for owner; a running session is cancelled first.
    static void Begin(QWidget* owner, CaptureHandler* handler, CaptureEscape escape = CaptureEscape::Cancels);
    // Ends the running session as cancelled (its handler hears of it).
    static void Cancel();
    // Ends the session of a handler that is going away, without telling it.
    static void Abandon(CaptureHandler* handler);
    static bool Active();
    static CaptureHandler* Handler();
};

}  // namespace plat
