#!/usr/bin/env python3
"""Plug-ins' own editors among the real program's windows, under a real
window manager (openbox), driven by synthetic input (xdotool) on the X display
it is given (a virtual one in the test run). The plug-ins are Debian's 3 Band
EQ and amsynth, found through VST_PATH.

With a TestGen's editor and a 3 Band EQ's editor opened from a document at the
same place:
- the plug-in's editor, opened last, shows on top, its header included, and
  dragging that header moves it, not the editor below;
- a click on the TestGen's editor brings it to the top, and a press in the
  plug-in's own window brings the plug-in's editor back on top and still
  reaches the plug-in (its Master slider follows the drag);
- with the pointer over the plug-in's window, Ctrl+S saves, Ctrl+E opens the
  export window and F1 the help, and none of these keys reaches the plug-in;
  a key that no shortcut uses ("a"), and Ctrl+C and Del while the press has
  taken the keyboard from the patcher's selection (Copy and Clear have
  nothing to act on), still reach it;
- there too, Alt with a menu's letter opens that menu of the bar (each menu
  below its title, File to Help from left to right), and the open menu takes
  the keys that follow: Alt+F then E opens the export window, Escape closes
  the menu, and none of them reaches the plug-in; Alt with a letter that no
  menu has still reaches it;
- once the tempo field is clicked, the keys are its own, also while the
  pointer rests over the plug-in's window: "1", "0" there and "5" make the
  tempo 105, and none of them reaches the plug-in.
With amsynth's editor, after a click in it, Ctrl+N reaches the program (it
asks whether to save the changed document) and not the plug-in, while "a"
reaches the plug-in.

    plugin_editors_wm.py <sablewire executable> [window manager, default openbox]

Exits with 77 (skipped) when one of the two plug-ins or the window manager is
not installed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Display, drag, environment, main_window_alone, start_window_manager, wait_for, xdotool  # noqa: E402

PLUGINS = {"3BandEQ-vst": "/usr/lib/vst/3BandEQ-vst.so", "amsynth_vst": "/usr/lib/vst/amsynth_vst.so"}
SKIPPED = 77
# Where 3 Band EQ's Master slider has its knob at 0 dB, in the plug-in's window.
MASTER_KNOB = (313, 138)
MASTER_INDEX = 3
# The part of a window id that names the client that made it (the display's
# usual resource mask leaves the lower 21 bits to the client).
CLIENT_BITS = ~0x1fffff
# The menus of the main window's bar from left to right, with the key that
# opens each.
MENU_KEYS = [("File", "alt+f"), ("Edit", "alt+e"), ("View", "alt+v"), ("Control", "alt+c"), ("Help", "alt+h")]
WINDOW_COLOUR = (255, 255, 255)


def document(path, contraptions):
    """A document with each (type, instance name, values, editor open) at editor place 0, 0."""
    presets = "{ " + ", ".join(["{  }"] * 20) + " }"
    lines = [".swh 0.6", "tempo:", "\t120", "contraptions:"]
    for i, (kind, name, values, editor) in enumerate(contraptions):
        lines.append("\t%s\t%s\t%s\t%s{ }{ 20 %d %s Z Z 0 0 Z Z Z Z  }\t"
                     % (kind, name, values, presets, 20 + 60 * i, "T" if editor else "F"))
    lines += ["connections:", "controllers:", "end"]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


class Session:
    """The program started with a document, its main window up alone."""

    def __init__(self, x, exe, env, doc):
        self.x = x
        self.doc = doc
        self.pointer = None  # where the pointer rests over the plug-in's window
        self.keys = []  # the keys the plug-in's windows got, as (key code, state)
        self.program = subprocess.Popen([exe, doc], env=env, cwd=env["HOME"])

    def wait_up(self):
        x = self.x
        title = os.path.splitext(os.path.basename(self.doc))[0].encode() + b" - Sablewire"
        self.main = main_window_alone(x, title)
        self.plugin = wait_for(self.plugin_window)
        if not self.plugin:
            self.fail("the plug-in's editor did not show")
        self.holder = x.tree(self.plugin)[0]
        self.editor = x.tree(self.holder)[0]  # the plug-in's editor form
        self.pane = x.tree(self.editor)[0]

    def fail(self, why):
        raise SystemExit(why)

    def end(self):
        """A program that is still running when the test gives up is killed."""
        if self.program.poll() is None:
            self.program.kill()
            self.program.wait()

    def ours(self, w):
        return (w ^ self.main) & CLIENT_BITS == 0

    def plugin_window(self):
        """The shown window of the plug-in's own that lies in a window of ours."""
        for w in self.x.windows(self.main):
            if not self.ours(w) and self.x.shown(w) and self.ours(self.x.tree(w)[0]):
                return w
        return None

    def plugin_windows(self):
        return [self.plugin] + list(self.x.windows(self.plugin))

    def rect(self, w):
        return self.x.geometry(w)

    def at_plugin(self, point):
        g = self.rect(self.plugin)
        return g[0] + point[0], g[1] + point[1]

    def press_key(self, key):
        """A key typed while the main window is active and the pointer rests over the plug-in."""
        if not wait_for(lambda: self.x.active() == self.main):
            self.fail("the main window is not the active one before %s (%#x is)" % (key, self.x.active()))
        pointer = self.x.window_at(self.pointer)
        if not self.x.holds(self.plugin, pointer):
            self.fail("the pointer is not over the plug-in's window before %s" % key)
        xdotool("key", key)

    def check_reached(self, key, name, expect):
        code = self.x.keycode(name)
        if expect:
            if not wait_for(lambda: any(c == code for c, _ in self.seen())):
                self.fail("%s did not reach the plug-in" % key)
        elif any(c == code for c, _ in self.seen()):
            self.fail("%s reached the plug-in as well" % key)

    def seen(self):
        self.keys += self.x.keys_seen()
        return self.keys

    def forget_keys(self):
        self.x.keys_seen()
        self.keys = []

    def tempo_field(self):
        """A point in the tempo field's text: the field is the widest block of
        the window colour in the toolbars above the panes (the docks' lines
        of that colour are one pixel high)."""
        left, top, width, _ = self.rect(self.main)
        rows = self.x.pixels(left, top, width, self.rect(self.pane)[1] - top)
        stretches = []  # (length, start, row)
        for y, row in enumerate(rows):
            start = None
            for i, colour in enumerate(row + [None]):
                if colour == WINDOW_COLOUR:
                    start = i if start is None else start
                elif start is not None:
                    if 20 <= i - start < width // 4:
                        stretches.append((i - start, start, y))
                    start = None
        for _, start, y in sorted(stretches, reverse=True):
            column = [row[start + 1] == WINDOW_COLOUR for row in rows]
            first, last = y, y
            while first > 0 and column[first - 1]:
                first -= 1
            while last + 1 < len(rows) and column[last + 1]:
                last += 1
            if last - first >= 10:
                return left + start + 6, top + (first + last) // 2
        self.fail("no tempo field found in the toolbars")

    def saved(self, press):
        """Saves the document with Ctrl+S, typed through press, and gives its lines."""
        before = os.stat(self.doc).st_mtime_ns, open(self.doc).read()
        press("ctrl+s")
        if not wait_for(lambda: (os.stat(self.doc).st_mtime_ns, open(self.doc).read()) != before):
            self.fail("Ctrl+S did not save the document")
        return open(self.doc).read().splitlines()

    def menus(self):
        """The program's pop-up menus on the screen."""
        return [w for w in self.x.popups() if self.ours(w)]

    def menu(self):
        """The program's pop-up menu on the screen, when one shows alone."""
        shown = self.menus()
        return shown[0] if len(shown) == 1 else None

    def box(self):
        """A window of the program's besides the main one (a box, a dialog), with its title."""
        for w in self.x.clients():
            if w != self.main and self.x.shown(w):
                return w, self.x.title(w)
        return None

    def question(self):
        """The program's box asking whether to save the changes, when it shows."""
        box = self.box()
        return box if box and box[1] == b"Sablewire" else None

    def close(self):
        """Closes the program as the window manager's close button does; a
        question whether to save the changes is answered No. A close that
        comes before the last box's call has returned is refused, as a user
        sees it: the button is pressed again."""
        for _ in range(5):
            self.x.close(self.main)
            if wait_for(lambda: self.program.poll() is not None or self.question(), timeout=4):
                break
        if self.program.poll() is None and self.question():
            xdotool("key", "n")
        try:
            rc = self.program.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.fail("the program did not end")
        if rc != 0:
            self.fail("the program ended with %d" % rc)


def equaliser_and_testgen(x, exe, env, tmp):
    doc = os.path.join(tmp, "eq.swh")
    document(doc, [("TestGen", "TestGen_1", "{ 0, 440, 1 }", True),
                   ("3BandEQ-vst", "3BandEQ-vst_1", "{ }", True),
                   ("SoundOut", "SoundOut", '{ "", 0, 0, 0, 300 }', False)])
    s = Session(x, exe, env, doc)
    try:
        s.wait_up()
        eq = s.editor
        left, top, _, _ = s.rect(eq)
        testgen = [w for w in x.tree(s.pane)[1] if w != eq and x.shown(w) and s.rect(w)[:2] == (left, top)]
        if len(testgen) != 1:
            s.fail("no TestGen editor found under the plug-in's editor")
        testgen = testgen[0]
        tg = s.rect(testgen)

        def on_top(editor, point, what):
            if not wait_for(lambda: x.holds(editor, x.window_at(point)), timeout=10):
                s.fail("%s: %#x shows at %s, not the editor %#x" % (what, x.window_at(point), point, editor))

        # Opened last, the plug-in's editor covers the TestGen's, header and all.
        header = (left + 40, top + 8)
        on_top(eq, header, "after opening")
        on_top(eq, (tg[0] + tg[2] // 2, tg[1] + tg[3] // 2), "after opening")

        # Its header drags it, and only it.
        drag(header, (header[0] + 50, header[1] + 50))
        if not wait_for(lambda: s.rect(eq)[:2] == (left + 50, top + 50)):
            s.fail("the plug-in's editor did not follow its header: %s" % (s.rect(eq),))
        if s.rect(testgen) != tg:
            s.fail("dragging the plug-in's header moved the TestGen editor")
        overlap = (left + 50 + (tg[2] - 50) // 2, top + 50 + (tg[3] - 50) // 2)

        # A click on the TestGen editor's header brings it up.
        xdotool("mousemove", tg[0] + 40, tg[1] + 8, "click", 1)
        on_top(testgen, overlap, "after a click on the TestGen editor")

        # The patcher takes the keyboard, with every node selected.
        pane = s.rect(s.pane)
        xdotool("mousemove", pane[0] - 60, pane[1] + pane[3] - 60, "click", 1, "key", "ctrl+a")

        # A drag in the plug-in's window brings its editor back on top, and
        # the plug-in moves its Master slider down.
        knob = s.at_plugin(MASTER_KNOB)
        drag(knob, (knob[0], knob[1] + 30))
        s.pointer = (knob[0], knob[1] + 30)
        on_top(eq, overlap, "after a press in the plug-in's window")

        # Keys with the pointer over the plug-in.
        x.watch_keys(s.plugin_windows())
        s.press_key("a")
        s.check_reached("a", "a", True)
        # The keyboard is the plug-in's now, not the patcher's: Copy and
        # Clear have nothing to act on, and their keys go on to the plug-in.
        s.press_key("ctrl+c")
        s.check_reached("Ctrl+C with nothing to copy", "c", True)
        s.press_key("Delete")
        s.check_reached("Del with nothing to clear", "Delete", True)

        s.forget_keys()
        saved = s.saved(s.press_key)
        s.check_reached("Ctrl+S", "s", False)
        if not all(any(ln.startswith("\t%s\t" % kind) for ln in saved) for kind in ("TestGen", "3BandEQ-vst")):
            s.fail("a contraption went from the saved document")
        line = [ln for ln in saved if ln.startswith("\t3BandEQ-vst\t")][0]
        master = float(line.split("\t")[3].strip("{} ").split(",")[MASTER_INDEX])
        if not master < 0.45:
            s.fail("the drag did not reach the plug-in: Master is %g" % master)

        s.forget_keys()
        s.press_key("ctrl+e")
        export = wait_for(lambda: s.box() if s.box() and s.box()[1] == b"Export as Wave File..." else None)
        if not export:
            s.fail("Ctrl+E did not open the export window")
        s.check_reached("Ctrl+E", "e", False)
        x.close(export[0])
        if not wait_for(lambda: not s.box()):
            s.fail("the export window did not close")

        # Alt with a menu's letter opens the menu, which takes the next key.
        s.forget_keys()
        s.press_key("alt+f")
        if not wait_for(s.menu):
            s.fail("Alt+F did not open the File menu")
        xdotool("key", "e")
        export = wait_for(lambda: s.box() if s.box() and s.box()[1] == b"Export as Wave File..." else None)
        if not export:
            s.fail("Alt+F, E did not open the export window")
        s.check_reached("Alt+F", "f", False)
        s.check_reached("E in the open File menu", "e", False)
        x.close(export[0])
        if not wait_for(lambda: not s.box()):
            s.fail("the export window did not close")

        main = s.rect(s.main)
        places = []
        for name, key in MENU_KEYS:
            s.forget_keys()
            s.press_key(key)
            menu = wait_for(s.menu)
            if not menu:
                s.fail("%s did not open the %s menu" % (key, name))
            places.append((name, s.rect(menu)))
            xdotool("key", "Escape")
            if not wait_for(lambda: not s.menus()):
                s.fail("Escape did not close the %s menu" % name)
            s.check_reached(key, key[-1], False)
            s.check_reached("Escape in the open %s menu" % name, "Escape", False)
        for name, (left, top, _, _) in places:
            if not (main[0] <= left < main[0] + main[2] and main[1] < top < main[1] + 60):
                s.fail("the %s menu opened at %d, %d, not below the main window's bar" % (name, left, top))
        lefts = [g[0] for _, g in places]
        if lefts != sorted(set(lefts)):
            s.fail("the menus did not open below their titles, File to Help: %s" % places)
        s.forget_keys()
        s.press_key("alt+q")
        s.check_reached("Alt+Q, which no menu has", "q", True)

        # A click in the tempo field takes the keyboard back from the plug-in:
        # the keys typed while the pointer rests over its window are the
        # field's.
        tempo = s.tempo_field()
        s.forget_keys()
        xdotool("mousemove", tempo[0], tempo[1], "click", 1, "key", "ctrl+a", "1")
        xdotool("mousemove", *s.pointer)
        s.press_key("0")
        xdotool("mousemove", tempo[0], tempo[1], "key", "5", "Return")
        saved = s.saved(lambda key: xdotool("key", key))
        got = float(saved[saved.index("tempo:") + 1])
        if got != 105:
            s.fail("typing 1, 0 (over the plug-in) and 5 into the tempo field made it %g, not 105" % got)
        for key in "105":
            s.check_reached("%s typed into the tempo field" % key, key, False)

        s.forget_keys()
        s.press_key("F1")
        if not wait_for(lambda: x.find(b"Sablewire Help - Contents", shown_only=True)):
            s.fail("F1 did not show the help's contents")
        s.check_reached("F1", "F1", False)
        s.close()
    finally:
        s.end()


def synthesiser(x, exe, env, tmp):
    doc = os.path.join(tmp, "synth.swh")
    document(doc, [("amsynth_vst", "amsynth_vst_1", "{ }", True)])
    s = Session(x, exe, env, doc)
    try:
        s.wait_up()
        # Moved by its header, the document has changes to save.
        left, top, _, _ = s.rect(s.editor)
        drag((left + 40, top + 8), (left + 60, top + 28))
        if not wait_for(lambda: s.rect(s.editor)[:2] == (left + 20, top + 20)):
            s.fail("amsynth's editor did not follow its header: %s from %s" % (s.rect(s.editor), (left, top)))
        g = s.rect(s.plugin)
        s.pointer = (g[0] + g[2] - 60, g[1] + g[3] // 2)
        xdotool("mousemove", s.pointer[0], s.pointer[1], "click", 1)

        x.watch_keys(s.plugin_windows())
        s.press_key("a")
        s.check_reached("a", "a", True)
        s.forget_keys()
        s.press_key("ctrl+n")
        if not wait_for(s.question):
            s.fail("Ctrl+N did not reach the program (no question whether to save)")
        s.check_reached("Ctrl+N", "n", False)
        # Cancelled: the document stays, with the plug-in and its editor.
        xdotool("key", "Escape")
        if not wait_for(lambda: not s.box()):
            s.fail("the question did not go")
        if not x.shown(s.plugin):
            s.fail("the plug-in's editor went with the cancelled New")
        s.close()
    finally:
        s.end()


def main():
    exe = os.path.abspath(sys.argv[1])
    wm = sys.argv[2] if len(sys.argv) > 2 else "openbox"
    missing = [path for path in PLUGINS.values() if not os.path.exists(path)]
    if not shutil.which(wm):
        missing.append(wm)
    if missing:
        print("skipped: not installed: %s" % ", ".join(missing))
        sys.exit(SKIPPED)
    tmp = tempfile.mkdtemp(prefix="sw_plugin_wm_")
    try:
        env = environment(tmp)
        env["VST_PATH"] = os.path.join(tmp, "vst")
        os.makedirs(env["VST_PATH"])
        for name, path in PLUGINS.items():
            os.symlink(path, os.path.join(env["VST_PATH"], os.path.basename(path)))
        x = Display()
        manager = start_window_manager(x, wm, env)
        try:
            equaliser_and_testgen(x, exe, env, tmp)
            print("3 Band EQ: its editor stacks among ours; Ctrl+S, Ctrl+E, F1 and the menus' Alt keys reach the program")
            synthesiser(x, exe, env, tmp)
            print("amsynth: Ctrl+N reaches the program, other keys the plug-in")
        finally:
            manager.terminate()
            manager.wait()
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
