#!/usr/bin/env python3
"""Starts the real program on the X display it is given with a document on its
command line and /STARTDACS, ALSA's "default" device pointed at ALSA's own file
plug-in (an .asoundrc in a temporary home), and checks that the file written
holds the document's test tone at its frequency. Then opens a document of a drum
machine and a loop player, each with a sample made here, and plays it at once
from the Control menu with audio off: the file written holds the drum's step-1
hit and the loop from the first block on. Then starts it once more with no sound
device at all and checks that it still comes up and says why audio cannot start.

    play_to_alsa_file.py <sablewire executable>
"""
import array
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import (Display, environment, key_to, main_window_alone, start_window_manager, stop,  # noqa: E402
                     stop_cleanly, title_ending, titles, wait_for, write_document, xdotool)

RATE = 44100
TONE_HZ = 1000.0
AMPLITUDE = 0.5


def document(path):
    write_document(path, [("TestGen", "TestGen_1", "{ %g, %g, 1 }" % (AMPLITUDE, TONE_HZ), 20),
                          ("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }", 200)],
                   [("TestGen_1", 0, "SoundOut", 0), ("TestGen_1", 0, "SoundOut", 1)])


def alsa_file_home(prefix):
    """A temporary home whose ALSA "default" device writes raw samples into out.raw there."""
    tmp = tempfile.mkdtemp(prefix=prefix)
    raw = os.path.join(tmp, "out.raw")
    with open(os.path.join(tmp, ".asoundrc"), "w") as f:
        f.write('pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' % raw)
    return tmp, raw


def read_raw(raw):
    data = array.array("h")
    with open(raw, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder != "little":
        data.byteswap()
    return data


def tone_frequency(samples):
    """The frequency of a stereo 16-bit tone by its rising zero crossings (left channel)."""
    left = samples[0::2]
    crossings = [i for i in range(1, len(left)) if left[i - 1] < 0 <= left[i]]
    if len(crossings) < 3:
        return 0.0, 0
    periods = (crossings[-1] - crossings[0]) / (len(crossings) - 1)
    return RATE / periods, max(abs(v) for v in left)


def plays_into_file(exe, x):
    tmp, raw = alsa_file_home("sw_alsa_")
    try:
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
        data = read_raw(raw)
        # A second from half a second in.
        frequency, peak = tone_frequency(data[2 * RATE // 2: 2 * (RATE // 2 + RATE)])
        if abs(frequency - TONE_HZ) > TONE_HZ * 0.01:
            raise SystemExit("the file holds %.1f Hz, not %.0f Hz" % (frequency, TONE_HZ))
        if not 0.4 * 32767 < peak <= 0.5 * 32767 + 1:
            raise SystemExit("the tone's peak is %d" % peak)
        print("played a %.1f Hz tone (peak %d) into the ALSA file device" % (frequency, peak))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


# The drum's sample: a quarter second at half scale, which voice 0 plays x 0.75 at full volumes;
# the loop's: a bar (two seconds at 120 beats a minute) at a quarter scale, played unstretched.
DRUM_FRAMES = RATE // 4
DRUM_LEVEL = int(16384 / 32768 * 0.75 * 32767)
LOOP_LEVEL = int(8192 / 32768 * 32767)
# Two bars of sixteenths at 120 beats a minute: step 1 comes again four seconds later.
PATTERN_FRAMES = 4 * RATE


def write_wave(path, frames, value):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(array.array("h", [value] * frames).tobytes())


def first_sound(samples, start=0):
    return next((i for i in range(start, len(samples)) if samples[i] != 0), None)


def play_drums(exe, x, tmp, raw):
    """A document of a drum machine and a loop player opened under openbox and played at once
    from the Control menu, audio off; the samples written."""
    program = window = wm = None
    try:
        env = environment(tmp)
        wm = start_window_manager(x, "openbox", env)
        drum = os.path.join(tmp, "kick.wav")
        loop = os.path.join(tmp, "loop.wav")
        write_wave(drum, DRUM_FRAMES, 16384)
        write_wave(loop, 2 * RATE, 8192)
        doc = os.path.join(tmp, "drums.swh")
        write_document(doc, [
            ("Drums", "Drums_1", "{ 1, 0, 0, \"%s\", \"\", \"\", \"\", \"\", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }"
             % drum, 20),
            ("LoopPlayer", "LoopPlayer_1", "{ \"%s\", 1, 0, 0, 0 }" % loop, 20),
            ("SoundOut", "SoundOut", "{ \"\", 0, 0, 0, 300 }", 200),
        ], [("Drums_1", 0, "SoundOut", 0), ("LoopPlayer_1", 1, "SoundOut", 1)])
        program = subprocess.Popen([exe, doc], env=env, cwd=tmp)
        window = main_window_alone(x, b"drums - Sablewire")
        key_to(window, "alt+c")
        if not wait_for(x.popups):
            raise SystemExit("Alt+C did not open the Control menu")
        xdotool("key", "p")
        # The first hit, and a pattern later the next one.
        if not wait_for(lambda: os.path.exists(raw) and os.path.getsize(raw) >= 4 * (PATTERN_FRAMES + 2 * RATE),
                        timeout=40):
            raise SystemExit("Control > Play played nothing into the ALSA file device (windows: %r)" % titles(x))
    finally:
        stop_cleanly(program, x, window, wm)
    return read_raw(raw)


def drums_play_at_once(exe, x):
    """The drum (left) and the loop (right) sound from the first block the patch plays, and the
    drum's next hit comes a pattern later: the step-1 hit was the first pattern's."""
    tmp, raw = alsa_file_home("sw_alsa_drums_")
    try:
        data = play_drums(exe, x, tmp, raw)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    left, right = data[0::2], data[1::2]
    start, loop_start = first_sound(left), first_sound(right)
    if loop_start is None:
        raise SystemExit("the loop player never sounded")
    # Both start under the fade of the first buffer the patch played, after the silent ones
    # queued at the start.
    if start is None or abs(start - loop_start) > 2:
        raise SystemExit("the drum's first sound is at frame %s, the loop's at %d: the step-1 hit was not "
                         "in the first block" % (start, loop_start))
    if start > RATE:
        raise SystemExit("the first sound came %.2f s into the file" % (start / RATE))
    hit = left[start + 256:start + DRUM_FRAMES - 256]
    if min(hit) != DRUM_LEVEL or max(hit) != DRUM_LEVEL:
        raise SystemExit("the step-1 hit is not the sample at full level (%d .. %d, not %d)"
                         % (min(hit), max(hit), DRUM_LEVEL))
    looped = right[start + 256:start + RATE]
    if min(looped) != LOOP_LEVEL or max(looped) != LOOP_LEVEL:
        raise SystemExit("the loop's first second is not the file (%d .. %d, not %d)"
                         % (min(looped), max(looped), LOOP_LEVEL))
    again = first_sound(left, start + DRUM_FRAMES + 256)
    if again is None or abs(again - start - PATTERN_FRAMES) > 2:
        raise SystemExit("the next hit is at frame %s, not a pattern (%d frames) after the first at %d"
                         % (again, PATTERN_FRAMES, start))
    print("a just-opened drum machine played its step-1 hit in the first block (frame %d), the loop with it, "
          "and the next hit a pattern later" % start)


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
    drums_play_at_once(exe, x)
    runs_without_devices(exe, x)


if __name__ == "__main__":
    main()
