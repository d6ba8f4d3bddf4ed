#include "platform/forms/WindowManagerHints.h"

#include <QByteArray>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

#include "platform/forms/X11Connection.h"

namespace plat {
namespace {
xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = XCB_NONE;
    if (r) a = r->atom;
    std::free(r);
    return a;
}

// The atoms of the hints, looked up once per connection.
struct Atoms {
    xcb_atom_t skip[2];  // skip the taskbar, skip the pager
    xcb_atom_t netWmState, wmState;
};

const Atoms& AtomsOf(xcb_connection_t* c) {
    static xcb_connection_t* known = nullptr;
    static Atoms atoms{};
    if (known != c) {
        atoms = {{Atom(c, "_NET_WM_STATE_SKIP_TASKBAR"), Atom(c, "_NET_WM_STATE_SKIP_PAGER")},
                 Atom(c, "_NET_WM_STATE"),
                 Atom(c, "WM_STATE")};
        known = c;
    }
    return atoms;
}
}  // namespace

bool ToolWindowNativeEvent(QWidget* window, const QByteArray& eventType, void* message) {
    if (!message || eventType != "xcb_generic_event_t") return false;
    xcb_connection_t* c = X11Connection();
    if (!c) return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7f;
    // A window manager that stops managing a window takes its WM_STATE away.
    if (type == XCB_PROPERTY_NOTIFY) {
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        return change->window == id && change->state == XCB_PROPERTY_DELETE && change->atom == AtomsOf(c).wmState;
    }
    if (type != XCB_MAP_NOTIFY) return false;
    const auto* map = static_cast<const xcb_map_notify_event_t*>(message);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (map->window != id || !screen) return false;
    const Atoms& atoms = AtomsOf(c);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = map->window;
    ask.type = atoms.netWmState;
    ask.data.data32[0] = 1;  // add
    ask.data.data32[1] = atoms.skip[0];
    ask.data.data32[2] = atoms.skip[1];
    ask.data.data32[3] = 1;  // from an application
    xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&ask));
    xcb_flush(c);
    return false;
}

void PrepareToolWindowShow(QWidget* window) {
    // A window the window manager iconified along with its owner keeps that
    // state in the toolkit, which would map it iconic again.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    xcb_connection_t* c = X11Connection();
    if (!c) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    // The toolkit adds its own states to these when it maps the window.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, AtomsOf(c).netWmState, XCB_ATOM_ATOM, 32, 2,
                        AtomsOf(c).skip);
}

}  // namespace plat
