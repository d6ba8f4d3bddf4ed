#!/usr/bin/env python3
"""Floating toolbars of the real program under a real window manager, driven by
synthetic input (xdotool) on the X display it is given (a virtual one in the
test run):

- a press or a click on a floating bar leaves the main window the active one;
- floating bars skip the taskbar and the pager;
- with two bars floating, docking one leaves the other shown, and a bar
  floated again afterwards shows at once;
- minimising the main window hides its floating bars, and restoring it (the
  window manager's activate) brings back the window and the bars, mapped and
  normal, and a click in the main window then leaves it so;
- cycle after cycle of minimise and restore, each restored bar skips the
  taskbar and the pager.

    floating_toolbars_wm.py <sablewire executable> [window manager, default openbox]
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Display, drag, environment, main_window_alone, start_window_manager, wait_for, xdotool  # noqa: E402

SHADOW = (128, 128, 128)  # the bound line along the top of the top dock
SKIPS = {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}
CYCLES = 12  # minimise and restore cycles


class Session:
    def __init__(self, x, program):
        self.x = x
        self.program = program
        self.main = main_window_alone(x)
        self.frame = x.geometry(self.main)

    def window_at(self, point):
        """The shown window besides the main one that holds a screen point."""
        for w in self.x.clients():
            g = self.x.geometry(w)
            if w != self.main and g and self.x.shown(w) and \
                    g[0] <= point[0] < g[0] + g[2] and g[1] <= point[1] < g[1] + g[3]:
                return w
        return None

    def top_dock(self):
        """Screen y of the top dock's first row, found by its bound line."""
        left, top, width, height = self.frame
        column = [row[0] for row in self.x.pixels(left + width - 3, top, 1, 80)]
        if SHADOW not in column:
            raise SystemExit("no top dock found under the menu bar")
        return top + column.index(SHADOW) + 1

    def handle(self, dock_pos):
        """A point on the drag handle of the bar docked at dock_pos in row 0 of the top dock."""
        return self.frame[0] + dock_pos + 6, self.top_dock() + 12

    def float_bar(self, caption, dock_pos, to):
        drag(self.handle(dock_pos), to)
        w = wait_for(lambda: self.window_at(to))
        if not w:
            raise SystemExit("%s dragged out of the dock does not show floating" % caption)
        return w

    def check_all_normal(self, windows, what):
        """Waits for every window to be shown normal, the main one in its place."""
        x = self.x
        if not wait_for(lambda: all(x.shown_normal(w) for w in windows.values())
                        and x.geometry(self.main) == self.frame):
            raise SystemExit("%s: %s" % (what, ", ".join("%s %s" % (name, (x.shown(w), x.wm_state(w), sorted(
                x.net_state(w)))) for name, w in windows.items())))

    def check_active(self, what):
        if not wait_for(lambda: self.x.active() == self.main):
            raise SystemExit("%s: the active window is %#x, not the main window %#x"
                             % (what, self.x.active(), self.main))


def check_floater_hints(x, w, caption):
    states = x.net_state(w)
    if not SKIPS <= states:
        raise SystemExit("floating %s lacks %s (states: %s)" % (caption, sorted(SKIPS - states), sorted(states)))
    kinds = x.names(x.property(w, "_NET_WM_WINDOW_TYPE"))
    if not kinds & {"_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_TOOLBAR"}:
        raise SystemExit("floating %s is no tool window (types: %s)" % (caption, sorted(kinds)))
    if x.property(w, "WM_TRANSIENT_FOR", 33) == []:
        raise SystemExit("floating %s does not belong to the main window" % caption)


def run(exe, wm, tmp):
    env = environment(tmp)  # neither the window manager nor the program reads the user's own settings

    x = Display()
    manager = start_window_manager(x, wm, env)
    program = subprocess.Popen([exe], env=env, cwd=tmp)
    try:
        s = Session(x, program)
        s.check_active("at the start")

        # Float Standard, then Transport (it keeps its place in the dock).
        standard = s.float_bar("Standard", 0, (300, 420))
        s.check_active("after floating Standard")
        transport = s.float_bar("Transport", 209, (300, 560))
        s.check_active("after floating Transport")
        for w, caption in ((standard, "Standard"), (transport, "Transport")):
            check_floater_hints(x, w, caption)

        # A press on a floating bar's caption that moves it a little: the bar
        # moves, and the main window stays the active one.
        left, top, _, _ = x.geometry(transport)
        drag((left + 40, top + 8), (left + 70, top + 38))
        if not wait_for(lambda: x.geometry(transport)[:2] == (left + 30, top + 30)):
            raise SystemExit("Transport did not follow its caption: %s" % (x.geometry(transport),))
        s.check_active("after a press on floating Transport")

        # Standard dragged back by its caption into the top dock: Transport stays.
        left, top, _, _ = x.geometry(standard)
        drag((left + 40, top + 8), (s.frame[0] + 20, s.top_dock() + 10))
        if not wait_for(lambda: not x.shown(standard)):
            raise SystemExit("Standard dragged onto the top dock did not dock")
        # Floated once more, it shows at once; Transport is still there.
        standard = s.float_bar("Standard", 0, (600, 420))
        if not x.shown_normal(transport):
            raise SystemExit("docking Standard hid the floating Transport")
        s.check_active("after docking and floating Standard again")

        # Minimise: the bars go with the main window. Restore through the
        # window manager's activate: all come back, mapped and normal.
        xdotool("windowminimize", s.main)
        if not wait_for(lambda: not any(x.shown(w) for w in (s.main, standard, transport))):
            raise SystemExit("minimising left the main window or a floating bar on the screen")
        xdotool("windowactivate", s.main)
        windows = {"the main window": s.main, "Standard": standard, "Transport": transport}
        s.check_all_normal(windows, "after restoring")
        s.check_active("after restoring")
        # A click into the main window (on its File menu, which opens and is
        # closed again) leaves the window and the bars as they are.
        # The toolkit may still tell the application of its going inactive at
        # the minimise, closing the menu again: then the click is repeated.
        before = x.popups()
        left, top, _, _ = s.frame
        for attempt in range(20):
            xdotool("mousemove", left + 18, top + 8, "click", 1)
            if wait_for(lambda: x.popups() - before, timeout=1.0):
                break
        else:
            raise SystemExit("a click on the File menu of the restored main window opened nothing")
        xdotool("key", "Escape")
        if not wait_for(lambda: not x.popups() - before):
            raise SystemExit("Escape did not close the File menu")
        s.check_all_normal(windows, "after a click in the restored main window")
        s.check_active("after a click in the restored main window")

        # Cycle after cycle, each restored bar keeps out of the taskbar and
        # the pager: the hints are set again at every map.
        for cycle in range(CYCLES):
            xdotool("windowminimize", s.main)
            if not wait_for(lambda: not any(x.shown(w) for w in windows.values())):
                raise SystemExit("cycle %d: minimising left a window on the screen" % cycle)
            xdotool("windowactivate", s.main)
            s.check_all_normal(windows, "cycle %d, after restoring" % cycle)
            for w, caption in ((standard, "Standard"), (transport, "Transport")):
                if not wait_for(lambda: SKIPS <= x.net_state(w), timeout=5):
                    raise SystemExit("cycle %d: the restored %s lacks %s (states: %s)"
                                     % (cycle, caption, sorted(SKIPS - x.net_state(w)), sorted(x.net_state(w))))

        x.close(s.main)
        rc = program.wait(timeout=30)
        if rc != 0:
            raise SystemExit("the program ended with %d" % rc)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        manager.terminate()
        manager.wait()


def main():
    exe = os.path.abspath(sys.argv[1])
    wm = sys.argv[2] if len(sys.argv) > 2 else "openbox"
    tmp = tempfile.mkdtemp(prefix="sw_wm_")
    try:
        run(exe, wm, tmp)
        print("floating toolbars behaved under %s" % wm)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
