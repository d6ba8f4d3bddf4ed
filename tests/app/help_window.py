#!/usr/bin/env python3
"""Opens the help of the real program on the X display it is given (a virtual
one in the test run), as a user does, and checks the page the help window
shows:

- the welcome window's Yes shows the introduction;
- the "?" in the header of a TestGen's editor shows the test generator's page;
- F1 in the main window shows the contents.

Under a window manager (--wm), each way into the help brings the help window
back shown, raised and active: F1 and the editor's "?" after the help was
minimised, F1 while the help lies behind the main window, and a dialog's Help
after it was minimised again.

To find the "?", the main window is pictured once with the editor closed and
once with it open; the editor is where the pictures differ, and the "?" is the
middle of the three buttons at the right of its header.

    help_window.py <sablewire executable> [folder for screenshots]
    help_window.py <sablewire executable> --wm <window manager>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Display, environment, key_to, picture, start_window_manager, stop, wait_for,  # noqa: E402
                     xdotool)

HELP = b"Sablewire Help - "

WELCOME = b"Welcome to Sablewire"


def document(path, editor_open):
    presets = "{ " + ", ".join(["{  }"] * 20) + " }"
    state = "{ 20 20 %s Z Z 40 40 Z Z Z Z  }" % ("T" if editor_open else "F")
    lines = [
        ".swh 0.6",
        "tempo:", "\t120",
        "contraptions:",
        "\tTestGen\tTestGen_1\t{ 0, 440, 1 }\t%s{ }%s\t" % (presets, state),
        "connections:",
        "controllers:",
        "end",
    ]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def help_page(x):
    found = x.find_where(lambda t: t.startswith(HELP), shown_only=True)
    return found[1][len(HELP):].decode() if found else None


def wait_for_page(x, page):
    if not wait_for(lambda: help_page(x) == page, timeout=15):
        raise SystemExit("the help window shows %r, not %r" % (help_page(x), page))


def editor_box(before, after):
    """The bounding box (left, top, right, bottom) of the largest region where
    the two pictures differ."""
    width, height, a = before
    _, _, b = after
    differs = [[a[y][i] != b[y][i] for i in range(width)] for y in range(height)]
    seen = [[False] * width for _ in range(height)]
    best, best_size = None, 0
    for y in range(height):
        for i in range(width):
            if not differs[y][i] or seen[y][i]:
                continue
            stack, size, box = [(i, y)], 0, [i, y, i, y]
            seen[y][i] = True
            while stack:
                cx, cy = stack.pop()
                size += 1
                box = [min(box[0], cx), min(box[1], cy), max(box[2], cx), max(box[3], cy)]
                for nx, ny in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                    if 0 <= nx < width and 0 <= ny < height and differs[ny][nx] and not seen[ny][nx]:
                        seen[ny][nx] = True
                        stack.append((nx, ny))
            if size > best_size:
                best, best_size = box, size
    if not best:
        raise SystemExit("the editor did not show")
    return best


def question_mark(shot, box):
    """The middle of the three dark glyphs (preset number, "?", close) at the
    right of the editor's header, inside the editor's dark right edge."""
    _, _, rows = shot
    left, top, right, _ = box
    band = range(top + 2, top + 15)
    dark = [i for i in range(max(left, right - 80), right - 2)
            if any(sum(rows[y][i]) < 250 for y in band)]
    glyphs = []
    for i in dark:
        if glyphs and i - glyphs[-1][-1] <= 2:
            glyphs[-1].append(i)
        else:
            glyphs.append([i])
    if len(glyphs) < 3:
        raise SystemExit("the editor's header buttons were not found (%d glyphs)" % len(glyphs))
    middle = glyphs[-2]
    return (middle[0] + middle[-1]) // 2, top + 7


def run(exe, x, doc, welcome, act, wm=None):
    tmp = tempfile.mkdtemp(prefix="sw_help_")
    manager = None
    try:
        env = environment(tmp)  # with the key that skips the welcome window
        if welcome:
            os.rmdir(os.path.join(tmp, "config", "sablewire", "Software", "Hollowmere", "Sablewire", "0.8",
                                  "Don't Request Initial Help"))
        if wm:
            manager = start_window_manager(x, wm, env)
        program = subprocess.Popen([exe, doc], env=env, cwd=tmp)
        main = None
        try:
            found = wait_for(lambda: x.find_where(lambda t: t == b"help - Sablewire", shown_only=True))
            if not found:
                raise SystemExit("the main window did not come up")
            main = found[0]
            return act(main)
        finally:
            rc = stop(program, x, main)
            if rc != 0:
                raise SystemExit("the program ended with %d" % rc)
    finally:
        if manager:
            manager.terminate()
            manager.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def settled_picture(x, main):
    # Once the splash is gone only the main window is on the screen; then two
    # pictures in a row agree when its painting is done.
    if not wait_for(lambda: x.shown_top_windows() == [x.top_window(main)], timeout=20):
        raise SystemExit("other windows stay on the screen beside the main window")
    last = picture(main)
    for _ in range(50):
        time.sleep(0.2)
        now = picture(main)
        if now == last:
            return now
        last = now
    raise SystemExit("the main window does not settle")


def help_window(x):
    found = x.find_where(lambda t: t.startswith(HELP), shown_only=True)
    return found[0] if found else None


def stacking(x):
    """The window manager's clients from the bottom to the top."""
    return x.property(x.root, "_NET_CLIENT_LIST_STACKING")


def wait_for_help_in_front(x, page, above, how):
    """Waits for the help window to show the page, mapped and normal, active,
    and above the given window."""
    def in_front():
        w = help_window(x)
        order = stacking(x)
        return (w and help_page(x) == page and x.shown_normal(w) and x.active() == w and w in order
                and above in order and order.index(w) > order.index(above))
    if not wait_for(in_front, timeout=15):
        w = help_window(x)
        raise SystemExit("%s: the help window is %s" % (how, "not shown" if not w else "showing %r, state %s %s, "
                         "active %#x, stacking %s" % (help_page(x), x.wm_state(w), sorted(x.net_state(w)),
                                                      x.active(), [hex(c) for c in stacking(x)])))
    return help_window(x)


def minimise(x, w):
    xdotool("windowminimize", w)
    if not wait_for(lambda: not x.shown(w)):
        raise SystemExit("the help window did not go when minimised")


def under_window_manager(exe, wm, closed, opened):
    x = Display()
    before = run(exe, x, closed, False, lambda main: settled_picture(x, main), wm)

    def every_way_in(main):
        after = settled_picture(x, main)
        question = question_mark(after, editor_box(before, after))

        key_to(main, "F1")
        w = wait_for_help_in_front(x, "Contents", main, "F1")
        minimise(x, w)
        key_to(main, "F1")
        wait_for_help_in_front(x, "Contents", main, "F1 with the help minimised")
        print("F1 brings the minimised help back")

        minimise(x, w)
        xdotool("mousemove", "--window", main, question[0], question[1], "click", 1)
        wait_for_help_in_front(x, "Test Generator (TestGen)", main, "the editor's \"?\" with the help minimised")
        print("the editor's \"?\" brings the minimised help back")

        xdotool("windowactivate", "--sync", main)
        if not wait_for(lambda: stacking(x)[-1:] == [main]):
            raise SystemExit("the main window did not come to the front")
        key_to(main, "F1")
        wait_for_help_in_front(x, "Contents", main, "F1 with the help behind the main window")
        print("F1 brings the help from behind the main window to the front")

        minimise(x, w)
        key_to(main, "F4")
        found = wait_for(lambda: x.find_where(lambda t: t == b"Sablewire Settings", shown_only=True))
        if not found:
            raise SystemExit("Edit > Settings did not come up")
        settings = found[0]
        key_to(settings, "alt+h")
        wait_for_help_in_front(x, "Settings", settings, "the settings' Help with the help minimised")
        print("a dialog's Help brings the minimised help back, above the dialog")
        key_to(settings, "Escape")
        if not wait_for(lambda: not x.shown(settings)):
            raise SystemExit("Escape did not close the settings")
    run(exe, x, opened, False, every_way_in, wm)


def main():
    exe = os.path.abspath(sys.argv[1])
    wm = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--wm" else None
    shots = sys.argv[2] if len(sys.argv) > 2 and not wm else None
    x = Display()
    work = tempfile.mkdtemp(prefix="sw_helpdocs_")
    try:
        closed, opened = os.path.join(work, "closed", "help.swh"), os.path.join(work, "opened", "help.swh")
        for path, editor in ((closed, False), (opened, True)):
            os.makedirs(os.path.dirname(path))
            document(path, editor)
        if wm:
            under_window_manager(exe, wm, closed, opened)
            return

        def save_help(name):
            if shots:
                w, _ = x.find_where(lambda t: t.startswith(HELP), shown_only=True)
                time.sleep(0.5)
                subprocess.run(["import", "-frame", "-window", str(w), os.path.join(shots, name)], check=True)

        # The welcome window's Yes: the introduction.
        def welcome(main):
            found = wait_for(lambda: x.find_where(lambda t: t == WELCOME, shown_only=True), timeout=20)
            if not found:
                raise SystemExit("the welcome window did not come up")
            key_to(found[0], "Return")
            wait_for_page(x, "Introduction")
            save_help("help_introduction.png")
        run(exe, x, closed, True, welcome)
        print("the welcome window's Yes shows the introduction")

        before = run(exe, x, closed, False, lambda main: settled_picture(x, main))

        # The editor's "?" (before the help window can cover it), then F1.
        def question_mark_and_f1(main):
            after = settled_picture(x, main)
            at = question_mark(after, editor_box(before, after))
            xdotool("mousemove", "--window", main, at[0], at[1], "click", 1)
            wait_for_page(x, "Test Generator (TestGen)")
            save_help("help_testgen.png")
            print("the editor's \"?\" shows the test generator's page")
            key_to(main, "F1")
            wait_for_page(x, "Contents")
            print("F1 shows the contents")
        run(exe, x, opened, False, question_mark_and_f1)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
