#!/usr/bin/env python3
"""Starts the real program on the X display it is given with a document on its
command line and /STARTDACS, ALSA's "default" device pointed at ALSA's own file
plug-in (an .asoundrc in a temporary home), and checks that the file written
holds the document's test tone at its frequency. Then starts it once more with
no sound device at all and checks that it still comes up and says why audio
cannot start.

    play_to_alsa_file.py <sablewire executable>
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import Display, environment, stop, title_ending, titles, wait_for, write_document  # noqa: E402

RATE = 44100
TONE_HZ = 1000.0
AMPLITUDE = 0.5


def document(path):
    write_document(path, [("TestGen", "TestGen_1", "{ %g, %g, 1 }" % (AMPLITUDE, TONE_HZ), 20),
                          ("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }", 200)],
                   [("TestGen_1", 0, "SoundOut", 0), ("TestGen_1", 0, "SoundOut", 1)])


def tone_frequency(samples):
    """The frequency of a stereo 16-bit tone by its rising zero crossings (left channel)."""
    left = samples[0::2]
    crossings = [i for i in range(1, len(left)) if left[i - 1] < 0 <= left[i]]
    if len(crossings) < 3:
        return 0.0, 0
    periods = (crossings[-1] - crossings[0]) / (len(crossings) - 1)
    return RATE / periods, max(abs(v) for v in left)


def plays_into_file(exe, x):
    tmp = tempfile.mkdtemp(prefix="sw_alsa_")
    try:
        raw = os.path.join(tmp, "out.raw")
        with open(os.path.join(tmp, ".asoundrc"), "w") as f:
            f.write('pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' % raw)
        doc = os.path.join(tmp, "tone.swh")
        document(doc)
        program = subprocess.Popen([exe, doc, "/STARTDACS"], env=environment(tmp), cwd=tmp)
        window = None
        try:
            window = wait_for(lambda: title_ending(x, b" - Sablewire"))
            if not window:
                raise SystemExit("the main window did not come up")
            # Two seconds of sound, well past the start's fade.
            if not wait_for(lambda: os.path.exists(raw) and os.path.getsize(raw) >= 4 * RATE * 2, timeout=30):
                raise SystemExit("nothing was played into the ALSA file device (windows: %r)" % titles(x))
        finally:
            rc = stop(program, x, window)
        if rc != 0:
            raise SystemExit("the program ended with %d" % rc)
        data = array.array("h")
        with open(raw, "rb") as f:
            data.frombytes(f.read())
        if sys.byteorder != "little":
            data.byteswap()
        # A second from half a second in.
        frequency, peak = tone_frequency(data[2 * RATE // 2: 2 * (RATE // 2 + RATE)])
        if abs(frequency - TONE_HZ) > TONE_HZ * 0.01:
            raise SystemExit("the file holds %.1f Hz, not %.0f Hz" % (frequency, TONE_HZ))
        if not 0.4 * 32767 < peak <= 0.5 * 32767 + 1:
            raise SystemExit("the tone's peak is %d" % peak)
        print("played a %.1f Hz tone (peak %d) into the ALSA file device" % (frequency, peak))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def runs_without_devices(exe, x):
    tmp = tempfile.mkdtemp(prefix="sw_noalsa_")
    try:
        # An ALSA configuration that defines no device at all.
        empty = os.path.join(tmp, "empty.conf")
        open(empty, "w").close()
        env = environment(tmp)
        env["ALSA_CONFIG_PATH"] = empty
        doc = os.path.join(tmp, "tone.swh")
        document(doc)
        program = subprocess.Popen([exe, doc, "/STARTDACS"], env=env, cwd=tmp)
        window = None
        try:
            window = wait_for(lambda: title_ending(x, b" - Sablewire"))
            if not window:
                raise SystemExit("without sound devices the main window did not come up")
            # A message box of the program's own on the screen.
            said = wait_for(lambda: [t for t in titles(x, shown_only=True) if t == b"Sablewire"], timeout=10)
            if program.poll() is not None:
                raise SystemExit("without sound devices the program ended")
            if not said:
                raise SystemExit("without sound devices nothing said why audio cannot start")
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        print("without sound devices it came up and said why audio cannot start")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    exe = os.path.abspath(sys.argv[1])
    x = Display()
    plays_into_file(exe, x)
    runs_without_devices(exe, x)


if __name__ == "__main__":
    main()
