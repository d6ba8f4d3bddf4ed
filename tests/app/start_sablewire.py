#!/usr/bin/env python3
"""Starts the real program on the X display it is given (a virtual one in the
test run) with settings and data folders of its own, waits for the main
window, closes it as the window manager's close button does, and checks what
the program left behind: its window place, and the document type registered
with the desktop.

    start_sablewire.py <sablewire executable> [screenshot.png]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import MAIN_TITLE, Display, environment, wait_for  # noqa: E402


def main():
    exe = os.path.abspath(sys.argv[1])
    shot = sys.argv[2] if len(sys.argv) > 2 else None
    tmp = tempfile.mkdtemp(prefix="sw_start_")
    try:
        env = environment(tmp)  # a user who asked never to see the welcome window again
        store = os.path.join(tmp, "config", "sablewire", "Software", "Hollowmere", "Sablewire", "0.8")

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
