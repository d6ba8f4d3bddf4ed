#!/usr/bin/env python3
"""Starts the real program on the X display it is given (a virtual one in the
test run) with settings and data folders of its own, waits for the main
window, closes it as the window manager's close button does, and checks what
the program left behind: its window place, and the document type registered
with the desktop.

    start_sablewire.py <sablewire executable> [screenshot.png]
"""
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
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


IS_VIEWABLE = 2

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

    def windows(self, w=None):
        w = self.x.XDefaultRootWindow(self.dpy) if w is None else w
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not self.x.XQueryTree(self.dpy, w, ctypes.byref(root), ctypes.byref(parent), ctypes.byref(children),
                                 ctypes.byref(count)):
            return
        found = [children[i] for i in range(count.value)]
        if children:
            self.x.XFree(children)
        for c in found:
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


def main():
    exe = os.path.abspath(sys.argv[1])
    shot = sys.argv[2] if len(sys.argv) > 2 else None
    tmp = tempfile.mkdtemp(prefix="sw_start_")
    try:
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["XDG_CONFIG_HOME"] = os.path.join(tmp, "config")
        env["XDG_DATA_HOME"] = os.path.join(tmp, "data")
        env["XDG_RUNTIME_DIR"] = tmp
        store = os.path.join(tmp, "config", "sablewire", "Software", "Hollowmere", "Sablewire", "0.8")
        # A user who asked never to see the welcome window again.
        os.makedirs(os.path.join(store, "Don't Request Initial Help"))

        x = Display()
        program = subprocess.Popen([exe], env=env, cwd=tmp)
        try:
            main_window = wait_for(lambda: x.find(MAIN_TITLE))
            if not main_window:
                raise SystemExit("the main window did not come up")
            if shot:
                time.sleep(2.5)  # the splash is gone by then
                subprocess.run(["import", "-window", "root", shot], check=True)
            x.close(main_window)
            rc = program.wait(timeout=20)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        if rc != 0:
            raise SystemExit("the program ended with %d" % rc)

        values = os.path.join(store, "Main Window", ".values")
        if not os.path.exists(values) or "Maximized" not in open(values).read():
            raise SystemExit("the window's place was not stored")
        entry = os.path.join(tmp, "data", "applications", "sablewire.desktop")
        if not os.path.exists(entry):
            raise SystemExit("no desktop entry was written")
        if exe not in open(entry).read():
            raise SystemExit("the desktop entry does not start this program")
        subprocess.run(["desktop-file-validate", entry], check=True)
        mime = os.path.join(tmp, "data", "mime", "packages", "sablewire.xml")
        if '<glob pattern="*.swh"/>' not in open(mime).read():
            raise SystemExit("no MIME type for .swh")
        print("sablewire came up and closed cleanly")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
