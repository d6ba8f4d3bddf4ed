#!/usr/bin/env python3
"""Starts the real program under openbox on the X display it is given, with a document the
user made read-only (mode 0444) in a folder the program may write in. The user changes the patch
(Ctrl+A and Del in the patcher) and presses Ctrl+S: the program's box says that the
document could not be saved, and the file stays byte for byte with its mode. Made writable
again, Ctrl+S replaces it, and the program closes cleanly without asking anything.

    save_read_only_document.py <sablewire executable>
"""
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Display, environment, key_to, main_window_alone, start_window_manager,  # noqa: E402
                     stop_cleanly, titles, wait_for, xdotool)

DOCUMENT = (".swh 0.6\ntempo:\n\t120\nsplitter:\n\t500\nvisual1:\n\t500\n\t1\n\t1\n"
            "contraptions:\n"
            "\t10Harmonics\tH\t{ 100, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }\t{ }{ }{ 10 10 F Z Z 0 0 Z Z Z Z  }\n"
            "connections:\ncontrollers:\nend\n")
TITLE = b"kept - Sablewire"


def fail(why, x):
    raise SystemExit("%s (windows: %r)" % (why, titles(x, shown_only=True)))


def main():
    exe = os.path.abspath(sys.argv[1])
    x = Display()
    tmp = tempfile.mkdtemp(prefix="sw_read_only_")
    program = window = wm = None
    try:
        env = environment(tmp)
        wm = start_window_manager(x, "openbox", env)
        doc = os.path.join(tmp, "kept.swh")
        with open(doc, "w") as f:
            f.write(DOCUMENT)
        os.chmod(doc, 0o444)
        before = open(doc, "rb").read()
        program = subprocess.Popen([exe, doc], env=env, cwd=tmp)
        window = main_window_alone(x, TITLE)

        # The patcher takes the keyboard; everything in it is selected and cleared.
        left, top, width, height = x.geometry(window)
        xdotool("mousemove", left + 300, top + height - 80, "click", 1)
        time.sleep(0.3)
        key_to(window, "ctrl+a")
        key_to(window, "Delete")
        time.sleep(0.3)
        key_to(window, "ctrl+s")
        box = wait_for(lambda: x.find(b"Sablewire", shown_only=True))
        if not box:
            fail("Ctrl+S over a read-only document showed no box", x)
        if open(doc, "rb").read() != before:
            fail("the read-only document was replaced", x)
        if stat.S_IMODE(os.stat(doc).st_mode) != 0o444:
            fail("the read-only document's mode changed", x)
        if [n for n in os.listdir(tmp) if n.startswith(".kept.swh.")]:
            fail("a temporary file was left beside the document", x)
        x.close(box)
        if not wait_for(lambda: not x.shown(box)):
            fail("the box did not close", x)
        print("Ctrl+S over a read-only document: refused with a box, the file as it was")

        os.chmod(doc, 0o644)
        key_to(window, "ctrl+s")
        if not wait_for(lambda: open(doc, "rb").read() != before):
            fail("Ctrl+S did not save the document once it was writable", x)
        saved = open(doc).read()
        if "10Harmonics" in saved or not saved.endswith("end\n"):
            fail("the saved document is not the changed patch: %r" % saved, x)
        print("made writable, Ctrl+S saved the changed patch")
    finally:
        try:
            stop_cleanly(program, x, window, wm)
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    print("the program closed cleanly")


if __name__ == "__main__":
    main()
