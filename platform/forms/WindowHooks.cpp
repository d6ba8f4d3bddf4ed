/*
 * Turns the Qt events seen by one application-wide filter into calls of registered procs, and
 * keeps from the same events the last cursor point and whether the application is active.
 * HookFilter updates this state first and then calls Fire(), so a proc reads current values.
 * Nothing arrives until StartInputTracking() has run with an application object; registering a
 * proc or calling CursorPos() also starts it. What the filter does not see is reported through
 * TrackCursor(), NotifyForeignMouseDown() and NotifyWindowDestroying().
 */
#include "platform/forms/WindowHooks.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/KeyboardLoan.h"

namespace plat {
namespace {

// One entry per proc. The events are the union of its registrations and shrink only when the whole
// entry goes.
struct HookUser {
    THookProc proc;
    THookEvents events;
    int count;
};

std::vector<HookUser>& Users() {
    static std::vector<HookUser> users;
    return users;
}

// Screen coordinates, meaningful only once g_cursorKnown is true.
TPoint g_cursor;
bool g_cursorKnown = false;
bool g_active = false;
// A QPointer, so it turns null by itself when the window is destroyed.
QPointer<QWidget> g_lastActive;

void Fire(THookEvent event, QWidget* window, std::intptr_t w, std::intptr_t l) {
    // A copy: a proc may register or unregister others.
    std::vector<HookUser> users = Users();
    // A proc unregistered during this round is still called if its turn had not come.
    for (const HookUser& u : users) {
        if (!(u.events & HookSet(event))) continue;
        // An exception must not travel through Qt's event delivery, and the remaining procs still
        // get their call.
        try {
            u.proc(event, window, w, l);
        } catch (...) {
        }
    }
}

std::intptr_t PackPoint(TPoint p) {
    // The casts to 32 bits keep a negative x from spreading into the half that holds y: (-1, 2)
    // becomes 0x00000002FFFFFFFF.
    return static_cast<std::intptr_t>((std::uint64_t(std::uint32_t(p.y)) << 32) | std::uint32_t(p.x));
}

// A window that can hold the activation: shown, not iconic, and taking the focus.
bool CanBeActive(const QWidget* w) {
    return w->isWindow() && w->isVisible() && !w->isHidden() && !w->isMinimized() &&
           !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus) && w->windowType() != Qt::ToolTip &&
           w->windowType() != Qt::Popup;
}

// The active window going away by itself (hidden, destroyed or made a child
// control) is not the user leaving for another application: while another
// window of ours is there to take the activation, the application stays active.
bool ActiveWindowWentAway() {
    // Asked while the window goes: hidden already counts, visible no more.
    if (g_lastActive && g_lastActive->isWindow() && !g_lastActive->isHidden()) return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](QWidget* w) { return CanBeActive(w); });
}

// Fires only when the state flips, so repeated activation events with the same outcome are silent.
void CheckActive() {
    QWidget* window = QApplication::activeWindow();
    if (window) g_lastActive = window;
    const bool now = window != nullptr || (g_active && ActiveWindowWentAway());
    if (now == g_active) return;
    g_active = now;
    // The loan ends before the procs hear that the application is inactive.
    if (!now) EndKeyboardLoan();
    Fire(hkActivateApp, nullptr, now ? 1 : 0, 0);
}

class HookFilter : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        // An event taken here goes no further: it neither moves the stored cursor nor reaches the
        // procs.
        if (KeyboardLoanFilter(o, e)) return true;
        switch (e->type()) {
            case QEvent::MouseMove:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick: {
                // Floor, not truncation: -0.5 belongs to pixel -1, while a plain cast would give
                // 0.
                QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
                g_cursor = {int(std::floor(g.x())), int(std::floor(g.y()))};
                g_cursorKnown = true;
                // Qt also delivers mouse events to the window object behind a widget; the type
                // check keeps those from being reported.
                if (e->type() == QEvent::MouseMove && o->isWidgetType())
                    Fire(hkMouseMove, static_cast<QWidget*>(o), 0, PackPoint(g_cursor));
                else if ((e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) &&
                         o->isWidgetType())
                    Fire(hkMouseDown, static_cast<QWidget*>(o), static_cast<QMouseEvent*>(e)->button(),
                         PackPoint(g_cursor));
                break;
            }
            case QEvent::Leave:
                // The mouse left one of our windows: no event will say where it
                // went, so ask the platform, and tell the procs as of a move.
                if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                    QPoint p = QCursor::pos();
                    g_cursor = {p.x(), p.y()};
                    g_cursorKnown = true;
                    Fire(hkMouseMove, static_cast<QWidget*>(o), 0, PackPoint(g_cursor));
                }
                break;
            case QEvent::Show:
            case QEvent::Hide:
            case QEvent::WindowStateChange:
                // Child widgets are shown and hidden too, but only top-level windows are reported.
                if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                    unsigned flags = e->type() == QEvent::Show   ? SWP_SHOWWINDOW
                                     : e->type() == QEvent::Hide ? SWP_HIDEWINDOW
                                                                 : SWP_FRAMECHANGED;
                    Fire(hkWindowPosChanged, static_cast<QWidget*>(o), flags, 0);
                }
                break;
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::ApplicationStateChange: CheckActive(); break;
            default: break;
        }
        // The filter only watches, so the event goes on to its receiver.
        return false;
    }
};

HookFilter* g_filter = nullptr;
}  // namespace

void StartInputTracking() {
    // Repeated calls do nothing. Without an application object nothing is installed, and a later
    // call can still do it.
    if (g_filter || !QCoreApplication::instance()) return;
    g_filter = new HookFilter;
    QCoreApplication::instance()->installEventFilter(g_filter);
    // The filter goes with the application object.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [] {
        // Clearing the pointer lets a later application object get a filter of its own.
        delete g_filter;
        g_filter = nullptr;
    });
    // The starting state is taken over silently; only later changes raise hkActivateApp.
    g_lastActive = QApplication::activeWindow();
    g_active = g_lastActive != nullptr;
}

void RegisterHookUser(THookProc proc, THookEvents events) {
    StartInputTracking();
    auto& users = Users();
    auto it = std::find_if(users.begin(), users.end(), [&](const HookUser& u) { return u.proc == proc; });
    if (it == users.end()) users.push_back({proc, events, 1});
    else {
        // Registering first for hkMouseMove (8) and then for hkMouseDown (16) leaves events at 24
        // and count at 2.
        it->events |= events;
        ++it->count;
    }
}

void UnregisterHookUser(THookProc proc) {
    auto& users = Users();
    auto it = std::find_if(users.begin(), users.end(), [&](const HookUser& u) { return u.proc == proc; });
    // An unknown proc is ignored. Until the last registration goes, the entry keeps the events of
    // all of them.
    if (it != users.end() && --it->count <= 0) users.erase(it);
}

int HookUserCount(THookProc proc) {
    for (const HookUser& u : Users())
        if (u.proc == proc) return u.count;
    return 0;
}

TPoint CursorPos() {
    StartInputTracking();
    if (!g_cursorKnown) {
        // The platform's answer is not stored, so each call asks anew until an event or
        // TrackCursor() supplies a point.
        QPoint p = QCursor::pos();
        return {p.x(), p.y()};
    }
    return g_cursor;
}

void TrackCursor(TPoint screen) {
    g_cursor = screen;
    g_cursorKnown = true;
}

TControl* ControlAtPos(TPoint screen) {
    // Climbs from the innermost Qt widget to the nearest TControl, so a point over a control's
    // inner widget finds the control.
    for (QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y)); w; w = w->parentWidget())
        if (auto* c = dynamic_cast<TControl*>(w)) return c;
    return nullptr;
}

// g_active is kept up to date only by the filter, so it counts only while one is installed.
bool ApplicationActive() { return QApplication::activeWindow() != nullptr || (g_filter && g_active); }

void NotifyForeignMouseDown(QWidget* holder, std::intptr_t button, TPoint screen) {
    // Stored before the procs run, so that CursorPos() gives them the point of this press.
    TrackCursor(screen);
    Fire(hkMouseDown, holder, button, PackPoint(screen));
}

void NotifyWindowDestroying(QWidget* window) {
    if (!Users().empty()) Fire(hkDestroyWindow, window, 0, 0);
}

}  // namespace plat
