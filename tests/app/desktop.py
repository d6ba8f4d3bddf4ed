"""What the tests of the real program need of the X display they run on (a
virtual one in the test run): the windows with their titles, attributes and
window-manager properties, synthetic input through xdotool, pictures of the
screen, a window manager to start, and the environment that gives the program
settings and data folders of its own.
"""
import ctypes
import os
import subprocess
import time

MAIN_TITLE = b"Untitled - Sablewire"
CLIENT_MESSAGE = 33


class ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
        ("pad", ctypes.c_long * 16),  # an XEvent is larger than this part of it
    ]


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


class KeyEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("root", ctypes.c_ulong),
                ("subwindow", ctypes.c_ulong), ("time", ctypes.c_ulong), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("x_root", ctypes.c_int), ("y_root", ctypes.c_int), ("state", ctypes.c_uint),
                ("keycode", ctypes.c_uint), ("same_screen", ctypes.c_int),
                ("pad", ctypes.c_long * 24)]  # an XEvent is larger than this part of it


KEY_PRESS = 2
KEY_PRESS_MASK = 1
IS_VIEWABLE = 2
NORMAL_STATE = 1

# Windows come and go while the tree of windows is walked (the splash, a
# window manager's frames): a request on one that is gone only fails, instead
# of ending this script as Xlib's own handler does.
X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
IGNORE_X_ERRORS = X_ERROR_HANDLER(lambda display, event: 0)


class Display:
    def __init__(self):
        self.x = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.c_ulong),
                                      ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                      ctypes.POINTER(ctypes.c_uint)]
        self.x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.x.XInternAtom.restype = ctypes.c_ulong
        self.x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                      ctypes.POINTER(ClientMessage)]
        self.x.XFlush.argtypes = [ctypes.c_void_p]
        self.x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
        self.x.XSetErrorHandler.argtypes = [X_ERROR_HANDLER]
        self.x.XSetErrorHandler(IGNORE_X_ERRORS)
        self.dpy = self.x.XOpenDisplay(None)
        if not self.dpy:
            raise SystemExit("no X display to test on")
        x = self.x
        x.XGetWindowProperty.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long, ctypes.c_int,
            ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
            ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
        x.XTranslateCoordinates.argtypes = [
            ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong)]
        x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x.XPending.argtypes = [ctypes.c_void_p]
        x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.POINTER(KeyEvent)]
        x.XStringToKeysym.restype = ctypes.c_ulong
        x.XStringToKeysym.argtypes = [ctypes.c_char_p]
        x.XKeysymToKeycode.restype = ctypes.c_ubyte
        x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x.XGetAtomName.restype = ctypes.c_void_p
        x.XGetAtomName.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.root = x.XDefaultRootWindow(self.dpy)

    def tree(self, w):
        """The window's parent and its children, bottom of the stack first: (parent, [children]),
        None when the window is gone."""
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return None
        found = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        return parent.value, found

    def windows(self, w=None):
        got = self.tree(self.root if w is None else w)
        for c in got[1] if got else []:
            yield c
            yield from self.windows(c)

    def shown(self, w):
        """Whether the window is on the screen."""
        a = WindowAttributes()
        return bool(self.x.XGetWindowAttributes(self.dpy, w, ctypes.byref(a))) and a.map_state == IS_VIEWABLE

    def title(self, w):
        """The window's title as bytes, None when it has none."""
        name = ctypes.c_char_p()
        if not self.x.XFetchName(self.dpy, w, ctypes.byref(name)) or name.value is None:
            return None
        title = name.value
        self.x.XFree(name)
        return title

    def find_where(self, test, shown_only=False):
        """The first window whose title passes the test, with its title: (window, title), or None."""
        for w in self.windows():
            if shown_only and not self.shown(w):
                continue
            title = self.title(w)
            if title is not None and test(title):
                return w, title
        return None

    def find(self, title, shown_only=False):
        found = self.find_where(lambda t: t == title, shown_only)
        return found[0] if found else None

    def close(self, w):
        ev = ClientMessage()
        ev.type = CLIENT_MESSAGE
        ev.window = w
        ev.message_type = self.x.XInternAtom(self.dpy, b"WM_PROTOCOLS", 0)
        ev.format = 32
        ev.data[0] = self.x.XInternAtom(self.dpy, b"WM_DELETE_WINDOW", 0)
        self.x.XSendEvent(self.dpy, w, 0, 0, ctypes.byref(ev))
        self.x.XFlush(self.dpy)

    def atom(self, name):
        return self.x.XInternAtom(self.dpy, name.encode(), 0)

    def property(self, w, name, kind=0):
        """The values of a 32-bit property (atoms, windows, cardinals), [] when missing."""
        self.x.XSync(self.dpy, 0)
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        if self.x.XGetWindowProperty(self.dpy, w, self.atom(name), 0, 1024, 0, kind, ctypes.byref(actual),
                                     ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(after),
                                     ctypes.byref(data)) != 0 or not data.value:
            return []
        try:
            if fmt.value != 32:
                return []
            return list(ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[:count.value])
        finally:
            self.x.XFree(data)

    def names(self, atoms):
        out = set()
        for a in atoms:
            p = self.x.XGetAtomName(self.dpy, a)
            if p:
                out.add(ctypes.cast(p, ctypes.c_char_p).value.decode())
                self.x.XFree(p)
        return out

    def attributes(self, w):
        a = WindowAttributes()
        return a if self.x.XGetWindowAttributes(self.dpy, w, ctypes.byref(a)) else None

    def geometry(self, w):
        """Screen rectangle (left, top, width, height) of a window's own area."""
        attrs = self.attributes(w)
        if not attrs:
            return None
        sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
        self.x.XTranslateCoordinates(self.dpy, w, self.root, 0, 0, ctypes.byref(sx), ctypes.byref(sy),
                                     ctypes.byref(child))
        return sx.value, sy.value, attrs.width, attrs.height

    def popups(self):
        """The shown windows that no window manager handles (menus, tips)."""
        out = set()
        for w in self.windows():
            attrs = self.attributes(w)
            if attrs and attrs.override_redirect and attrs.map_state == IS_VIEWABLE:
                out.add(w)
        return out

    def clients(self):
        return self.property(self.root, "_NET_CLIENT_LIST")

    def active(self):
        got = self.property(self.root, "_NET_ACTIVE_WINDOW")
        return got[0] if got else 0

    def wm_state(self, w):
        got = self.property(w, "WM_STATE", self.atom("WM_STATE"))
        return got[0] if got else 0

    def net_state(self, w):
        return self.names(self.property(w, "_NET_WM_STATE"))

    def shown_normal(self, w):
        """Mapped, and neither iconic nor hidden for the window manager."""
        return (self.shown(w) and self.wm_state(w) == NORMAL_STATE
                and "_NET_WM_STATE_HIDDEN" not in self.net_state(w))

    def pixels(self, left, top, width, height):
        """The screen's pixels in a rectangle, row by row, as (r, g, b)."""
        crop = "%dx%d+%d+%d" % (width, height, left, top)
        return ppm_rows(subprocess.run(["import", "-window", "root", "-crop", crop, "-depth", "8", "ppm:-"], check=True,
                                       stdout=subprocess.PIPE).stdout)[2]

    def top_window(self, w):
        """The window right below the root that holds w: w itself, or the frame a
        window manager put around it."""
        while True:
            got = self.tree(w)
            if not got or got[0] in (0, self.root):
                return w
            w = got[0]

    def shown_top_windows(self):
        """The windows on the screen right below the root, the desktop's own."""
        shown = []
        for w in self.tree(self.root)[1]:
            a = self.attributes(w)
            # A window manager's own helpers are a pixel large, off the screen.
            if a and a.map_state == IS_VIEWABLE and a.width > 1 and a.height > 1:
                shown.append(w)
        return shown

    def window_at(self, point):
        """The deepest window on the screen at a screen point: the one whose pixels show there."""
        w = self.root
        while True:
            wx, wy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
            if not self.x.XTranslateCoordinates(self.dpy, self.root, w, point[0], point[1], ctypes.byref(wx),
                                                ctypes.byref(wy), ctypes.byref(child)) or not child.value:
                return w
            w = child.value

    def holds(self, ancestor, w):
        """Whether w is the ancestor or lies inside it."""
        while w and w != ancestor:
            got = self.tree(w)
            w = got[0] if got else 0
        return w == ancestor

    def watch_keys(self, windows):
        """From now on, the key presses that the display gives these windows are seen by keys_seen."""
        for w in windows:
            self.x.XSelectInput(self.dpy, w, KEY_PRESS_MASK)
        self.x.XSync(self.dpy, 0)

    def keys_seen(self):
        """The key presses given to the watched windows since the last call, as (key code, state)."""
        self.x.XSync(self.dpy, 0)
        seen = []
        event = KeyEvent()
        while self.x.XPending(self.dpy):
            self.x.XNextEvent(self.dpy, ctypes.byref(event))
            if event.type == KEY_PRESS:
                seen.append((event.keycode, event.state))
        return seen

    def keycode(self, name):
        """The key code of a key symbol's name ("s", "F1")."""
        return self.x.XKeysymToKeycode(self.dpy, self.x.XStringToKeysym(name.encode()))


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def ppm_rows(data):
    """An 8-bit colour PPM picture (as ImageMagick's import writes it): (width, height, rows of (r, g, b))."""
    fields, pos = [], 0
    while len(fields) < 4:  # P6, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    width, height = int(fields[1]), int(fields[2])
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise SystemExit("the picture is not an 8-bit colour picture")
    rows = [[tuple(data[pos + 3 * (y * width + i): pos + 3 * (y * width + i) + 3]) for i in range(width)]
            for y in range(height)]
    return width, height, rows


def wait_for(what, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        got = what()
        if got:
            return got
        time.sleep(0.05)
    return None


def drag(start, end):
    """Presses the left button at start, moves in steps to end and releases there."""
    steps = ["mousemove", start[0], start[1], "mousedown", 1]
    for i in range(1, 5):
        steps += ["mousemove", start[0] + (end[0] - start[0]) * i // 4, start[1] + (end[1] - start[1]) * i // 4]
    xdotool(*(steps + ["mouseup", 1]))


def main_window_alone(x, title=MAIN_TITLE):
    """The program's main window, once it is the only window of the program on
    the screen: the splash goes by itself, and until then it would take the clicks."""
    main = wait_for(lambda: x.find(title, shown_only=True))
    if not main:
        raise SystemExit("the main window did not come up")
    if not wait_for(lambda: x.clients() == [main]):
        raise SystemExit("something besides the main window stayed up: %s" % x.clients())
    return main


def start_window_manager(x, wm, env):
    proc = subprocess.Popen([wm], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not wait_for(lambda: x.property(x.root, "_NET_SUPPORTING_WM_CHECK")):
        proc.kill()
        raise SystemExit("the window manager %s did not come up" % wm)
    return proc


def environment(tmp):
    """The program's environment: home, settings, data and cache folders in
    tmp (for the window manager and the graphics stack too), no welcome
    window, and the real X display rather than an offscreen one."""
    env = dict(os.environ)
    env.pop("QT_QPA_PLATFORM", None)
    env["HOME"] = tmp
    env["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
    env["XDG_DATA_HOME"] = os.path.join(tmp, "data")
    env["XDG_CACHE_HOME"] = os.path.join(tmp, "cache")
    env["XDG_STATE_HOME"] = os.path.join(tmp, "state")
    env["XDG_RUNTIME_DIR"] = tmp
    store = os.path.join(tmp, "config", "sablewire", "Software", "Hollowmere", "Sablewire", "0.8")
    os.makedirs(os.path.join(store, "Don't Request Initial Help"), exist_ok=True)
    return env


def write_document(path, contraptions, connections):
    """A document at 120 beats a minute: each contraption, given as (type, instance name,
    property text, patcher left), with empty presets and its editor closed, then each
    connection, given as (source, outlet, destination, inlet)."""
    presets = "{ " + ", ".join(["{  }"] * 20) + " }"
    lines = [".swh 0.6", "tempo:", "\t120", "contraptions:"]
    lines += ["\t%s\t%s\t%s\t%s{ }{ %d 20 F Z Z 0 0 Z Z Z Z  }\t" % (kind, name, values, presets, left)
              for kind, name, values, left in contraptions]
    lines.append("connections:")
    lines += ["\t%s\t%d\t%s\t%d" % c for c in connections]
    lines += ["controllers:", "end"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def title_ending(x, suffix):
    found = x.find_where(lambda t: t.endswith(suffix))
    return found[0] if found else None


def titles(x, shown_only=False):
    """The titles of the windows (only those on the screen when asked)."""
    return [t for t in (x.title(w) for w in x.windows() if not shown_only or x.shown(w)) if t is not None]


def stop(program, x, window):
    """Closes the window as the window manager's close button does and gives
    the program's exit code; a program that does not end is killed."""
    if window:
        x.close(window)
    try:
        return program.wait(timeout=20)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()


def stop_cleanly(program, x, window, wm=None):
    """Closes the program's window (a program that is still starting is ended); it must end
    with exit code 0. Then the window manager, if one was started, ends too."""
    try:
        if program is not None:
            rc = stop(program, x, window)
            if rc != 0:
                raise SystemExit("the program ended with %d" % rc)
    finally:
        if wm is not None:
            wm.terminate()
            wm.wait()


def key_to(window, key):
    """A key pressed while the window has the keyboard focus."""
    xdotool("windowfocus", "--sync", window)
    time.sleep(0.2)
    xdotool("key", key)


def picture(window):
    """The window's pixels: (width, height, rows of (r, g, b))."""
    return ppm_rows(subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"], check=True,
                                   capture_output=True).stdout)
