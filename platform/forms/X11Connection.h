#pragma once
// The toolkit's own connection to the X display, for what its windows do not
// tell: window manager hints, foreign windows.
struct xcb_connection_t;

namespace plat {

// The connection while the program runs on an X11 display; nullptr on any other.
xcb_connection_t* X11Connection();

}  // namespace plat
