#!/usr/bin/env python3
"""Starts the real program under openbox on the X display it is given, with a document whose
LoopPlayer names as its file a named pipe that nobody writes to, playing into a SoundOut: once
with audio off and once with /STARTDACS (ALSA's null device). Each time Ctrl+E, Export and the
file dialog's default name export the pattern within seconds, as a silent wave file that
Python's wave module reads back; and the program ends when its main window closes.

    export_pipe_sample.py <sablewire executable>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Display, environment, key_to, main_window_alone, start_window_manager,  # noqa: E402
                     stop_cleanly, titles, wait_for, write_document)

TITLE = b"looppipe - Sablewire"
# One bar at 120 beats a minute.
BAR_FRAMES = 88200


def document(path, sample):
    write_document(path, [("LoopPlayer", "LoopPlayer_1", "{ \"%s\", 1, 1, 0, 0 }" % sample, 20),
                          ("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }", 200)],
                   [("LoopPlayer_1", 0, "SoundOut", 0), ("LoopPlayer_1", 1, "SoundOut", 1)])


def shown(x, title):
    return x.find(title, shown_only=True)


def exports_and_exits(exe, x, audio):
    what = "audio on" if audio else "audio off"
    tmp = tempfile.mkdtemp(prefix="sw_pipe_export_")
    program = window = wm = None
    try:
        env = environment(tmp)
        with open(os.path.join(tmp, ".asoundrc"), "w") as f:
            f.write('pcm.!default {\n  type null\n}\n')
        pipe = os.path.join(tmp, "loop.wav")
        os.mkfifo(pipe)
        doc = os.path.join(tmp, "looppipe.swh")
        document(doc, pipe)
        wm = start_window_manager(x, "openbox", env)
        program = subprocess.Popen([exe, doc] + (["/STARTDACS"] if audio else []), env=env, cwd=tmp)
        window = main_window_alone(x, TITLE)

        key_to(window, "ctrl+e")
        export = wait_for(lambda: shown(x, b"Export as Wave File..."))
        if not export:
            raise SystemExit("%s: Ctrl+E showed no export window (windows: %r)" % (what, titles(x, True)))
        key_to(export, "Return")
        chooser = wait_for(lambda: shown(x, b"Save Pattern as..."))
        if not chooser:
            raise SystemExit("%s: Export asked for no file name (windows: %r)" % (what, titles(x, True)))
        # The offered name: Untitled.wav in the document's folder.
        key_to(chooser, "Return")
        wav = os.path.join(tmp, "Untitled.wav")
        if not wait_for(lambda: os.path.exists(wav) and not shown(x, b"Exporting Wave File...")
                        and not shown(x, b"Export as Wave File..."), timeout=30):
            raise SystemExit("%s: the export did not end (windows: %r)" % (what, titles(x, True)))
        with wave.open(wav, "rb") as w:
            shape = (w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())
            frames = w.readframes(w.getnframes())
        if shape != (2, 2, 44100, BAR_FRAMES):
            raise SystemExit("%s: the export is %r, not one bar of 16-bit stereo at 44100 Hz" % (what, shape))
        if frames.count(0) != len(frames):
            raise SystemExit("%s: the export of a loop player without a file is not silent" % what)
        if not os.path.exists(pipe) or not os.path.isfile(doc) or os.path.isfile(pipe):
            raise SystemExit("%s: the pipe or the document changed" % what)
        print("%s: a loop player playing a pipe exported one silent bar" % what)
    finally:
        try:
            stop_cleanly(program, x, window, wm)
        except SystemExit as e:
            raise SystemExit("%s: %s" % (what, e))
        finally:
            shutil.rmtree(tmp, ignore_errors=True)
    print("%s: the program ended when its window closed" % what)


def main():
    exe = os.path.abspath(sys.argv[1])
    x = Display()
    for audio in (False, True):
        exports_and_exits(exe, x, audio)


if __name__ == "__main__":
    main()
