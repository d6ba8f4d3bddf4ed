#!/usr/bin/env python3
"""Starts the real program on the X display it is given with /STARTDACS and, as the
document on its command line, things a user can name that are no document: a folder, a
named pipe and /dev/zero. Each time the program's own box says that it cannot be opened;
once that is answered the main window shows, untitled, and closes cleanly. Then the
additive synthesiser's document with an amplitude beyond the floats and its editor open:
the window comes up at once. Then documents that place its box or its editor at the ends
of the ints: each comes up with its editor open and closes cleanly (under the sanitizer
build, nothing the windows add to those places overflows).

    open_hostile_paths.py <sablewire executable>
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Display, environment, stop, titles, wait_for  # noqa: E402


def harmonics(amplitude, layout):
    return (".swh 0.6\ncontraptions:\n"
            "\t10Harmonics\tH\t{ 100, 0, %s, 0, 0, 0, 0, 0, 0, 0, 0, 0 }\t{ }{ }%s\n"
            "end\n" % (amplitude, layout))


HARMONICS = harmonics("1e39", "{ 0 0 T Z Z 0 0 Z Z Z Z  }")
EXTREME_LAYOUTS = (
    ("an editor at the far end", "{ 0 0 T Z Z 2147483647 2147483647 Z Z Z Z }"),
    ("a box at the far end", "{ 2147483647 2147483647 T Z Z 0 0 Z Z Z Z }"),
    ("a box and an editor at the near end", "{ -2147483648 -2147483648 T Z Z -2147483648 -2147483648 Z Z Z Z }"),
)


def start(exe, tmp, path):
    # ALSA's null device, so that /STARTDACS has something to start.
    with open(os.path.join(tmp, ".asoundrc"), "w") as f:
        f.write('pcm.!default {\n  type null\n}\n')
    return subprocess.Popen([exe, path, "/STARTDACS"], env=environment(tmp), cwd=tmp)


def refused_and_goes_on(exe, x, tmp, what, path):
    program = start(exe, tmp, path)
    window = None
    try:
        box = wait_for(lambda: x.find(b"Sablewire", shown_only=True))
        if not box:
            raise SystemExit("%s: no box said that it cannot be opened (windows: %r)" % (what, titles(x)))
        x.close(box)
        window = wait_for(lambda: x.find(b"Untitled - Sablewire", shown_only=True))
        if not window or program.poll() is not None:
            raise SystemExit("%s: the main window did not come up (windows: %r)" % (what, titles(x)))
    finally:
        rc = stop(program, x, window)
    if rc != 0:
        raise SystemExit("%s: the program ended with %d" % (what, rc))
    print("%s: refused with a box, and the main window came up" % what)


def extreme_document_opens(exe, x, tmp, what, text):
    doc = os.path.join(tmp, "harmonics.swh")
    with open(doc, "w") as f:
        f.write(text)
    program = start(exe, tmp, doc)
    window = None
    try:
        window = wait_for(lambda: x.find(b"harmonics - Sablewire", shown_only=True))
        if not window:
            raise SystemExit("%s: no window came up (windows: %r)" % (what, titles(x)))
    finally:
        rc = stop(program, x, window)
    if rc != 0:
        raise SystemExit("%s: the program ended with %d" % (what, rc))
    print("%s opened with its editor" % what)


def main():
    exe = os.path.abspath(sys.argv[1])
    x = Display()
    tmp = tempfile.mkdtemp(prefix="sw_hostile_")
    try:
        folder = os.path.join(tmp, "folder.swh")
        os.mkdir(folder)
        pipe = os.path.join(tmp, "pipe.swh")
        os.mkfifo(pipe)
        for what, path in (("a folder", folder), ("a named pipe", pipe), ("/dev/zero", "/dev/zero")):
            refused_and_goes_on(exe, x, tmp, what, path)
        extreme_document_opens(exe, x, tmp, "the additive synthesiser's document with an amplitude of 1e39",
                               HARMONICS)
        for what, layout in EXTREME_LAYOUTS:
            extreme_document_opens(exe, x, tmp, "a document with " + what, harmonics("1", layout))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
