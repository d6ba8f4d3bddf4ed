#!/usr/bin/env python3
"""Starts the real program on the X display it is given with a document whose plug-ins are
partly broken: a library with a wrong record named on two lines, one that throws from its
entry point, a working test effect, and amsynth with its own editor open (a GTK editor inside
the program's window). Each broken library is told once, in its own "Unsupported VST Plugin"
box, and the document then shows untitled. The user makes a new document (File > New), which
deletes amsynth and closes its editor; the program's event loop goes on, and the program
closes cleanly.

    plugin_documents.py <sablewire executable> <folder of the built test plug-ins>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import MAIN_TITLE, Display, environment, key_to, stop, titles, wait_for  # noqa: E402

AMSYNTH = "/usr/lib/vst/amsynth_vst.so"
BOX = b"Unsupported VST Plugin"

FORM = "{ }{ }{ %d %d %s Z Z 0 0 Z Z Z Z  }"
DOCUMENT = (".swh 0.6\ntempo:\n\t120\ncontraptions:\n"
            "\tEcho\tEcho_1\t{ 0.33333334, 0.5, 0.25 }\t" + FORM % (10, 10, "F") + "\t\n"
            "\tBroken\tBroken_1\t{  }\t" + FORM % (10, 60, "F") + "\t\n"
            "\tBroken\tBroken_2\t{  }\t" + FORM % (10, 110, "F") + "\t\n"
            "\tLicensed\tLicensed_1\t{  }\t" + FORM % (10, 160, "F") + "\t\n"
            "\tamsynth_vst\tamsynth_vst_1\t{  }\t" + FORM % (120, 10, "T") + "\t\n"
            "connections:\n\tEcho_1\t0\tBroken_1\t0\ncontrollers:\nend\n")


def main():
    exe = os.path.abspath(sys.argv[1])
    built = os.path.abspath(sys.argv[2])
    if not os.path.exists(AMSYNTH):
        raise SystemExit("%s is missing: tools/setup.sh installs amsynth" % AMSYNTH)
    x = Display()
    tmp = tempfile.mkdtemp(prefix="sw_plugin_docs_")
    program = window = None
    try:
        plugins = os.path.join(tmp, "plugins")
        os.mkdir(plugins)
        for variant, name in (("effect", "Echo"), ("badmagic", "Broken"), ("throwentry", "Licensed")):
            shutil.copy(os.path.join(built, "tv_%s.so" % variant), os.path.join(plugins, name + ".so"))
        os.symlink(AMSYNTH, os.path.join(plugins, "amsynth_vst.so"))
        doc = os.path.join(tmp, "plugins.swh")
        with open(doc, "w") as f:
            f.write(DOCUMENT)
        env = environment(tmp)
        env["VST_PATH"] = plugins
        for folder in (".local/share", ".cache"):  # where amsynth keeps its own settings
            os.makedirs(os.path.join(tmp, folder), exist_ok=True)
        program = subprocess.Popen([exe, doc], env=env, cwd=tmp)

        # The boxes come one after the other; the main window shows untitled once they are answered.
        boxes = 0
        while True:
            box = wait_for(lambda: x.find(BOX, shown_only=True), timeout=20.0 if boxes == 0 else 3.0)
            if not box:
                break
            boxes += 1
            x.close(box)
            if not wait_for(lambda: not x.shown(box)):
                raise SystemExit("the box did not close")
        if boxes != 2:
            raise SystemExit("%d refusal boxes, not one for each of the two broken libraries (windows: %r)"
                             % (boxes, titles(x, shown_only=True)))
        window = wait_for(lambda: x.find(MAIN_TITLE, shown_only=True))
        if not window or program.poll() is not None:
            raise SystemExit("the document did not open untitled (windows: %r)" % titles(x, shown_only=True))
        print("two broken libraries, three lines: two boxes, and the document opened untitled")

        # amsynth's editor runs in the program's event loop; File > New deletes it.
        time.sleep(1.0)
        key_to(window, "ctrl+n")
        time.sleep(1.5)
        if program.poll() is not None:
            raise SystemExit("the program ended (%d) after amsynth was deleted" % program.returncode)
        if not x.find(MAIN_TITLE, shown_only=True):
            raise SystemExit("no main window after File > New (windows: %r)" % titles(x, shown_only=True))
        print("amsynth's editor was shown and deleted, and the program went on")
    finally:
        if program is not None:
            rc = stop(program, x, window)
            if rc != 0:
                raise SystemExit("the program ended with %d" % rc)
        shutil.rmtree(tmp, ignore_errors=True)
    print("the program closed cleanly")


if __name__ == "__main__":
    main()
