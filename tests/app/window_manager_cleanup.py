#!/usr/bin/env python3
"""with_window_manager.sh stopped by a signal while its command runs (a test run's time
limit, Ctrl+C, a closed terminal) ends the command and leaves no folder behind; a command
that ends by itself gives its exit status and leaves none either.

    window_manager_cleanup.py <with_window_manager.sh>    (on an X display)
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import wait_for  # noqa: E402

# The command writes its process id and then waits for the signal.
COMMAND = ["sh", "-c", 'echo $$ > "$0.part" && mv "$0.part" "$0" && exec sleep 60']


def running(pid):
    """Whether the process is there and not merely waiting to be reaped."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def run(script, tmp, name, command, stop=None):
    work = os.path.join(tmp, name)
    os.mkdir(work)
    pid_file = os.path.join(tmp, name + ".pid")
    env = dict(os.environ, TMPDIR=work)
    runner = subprocess.Popen([script] + [a if a != "{pid}" else pid_file for a in command], env=env)
    pid = None
    try:
        if stop is not None:
            if not wait_for(lambda: os.path.exists(pid_file), 30):
                raise SystemExit("%s: the command did not start" % name)
            with open(pid_file) as f:
                pid = int(f.read())
            runner.send_signal(stop)
        rc = runner.wait(timeout=30)
    except BaseException:
        runner.kill()
        runner.wait()
        raise
    if pid and not wait_for(lambda: not running(pid), 10):
        os.kill(pid, signal.SIGKILL)
        raise SystemExit("%s: the command still ran" % name)
    left = os.listdir(work)
    if left:
        raise SystemExit("%s: left behind %r" % (name, left))
    return rc


def main():
    script = os.path.abspath(sys.argv[1])
    tmp = tempfile.mkdtemp(prefix="sw_wm_cleanup_")
    try:
        for stop in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            name = signal.Signals(stop).name
            rc = run(script, tmp, name, COMMAND + ["{pid}"], stop)
            if rc != 128 + stop:
                raise SystemExit("%s: ended with %d" % (name, rc))
            print("%s: the command ended and nothing was left behind" % name)
        rc = run(script, tmp, "done", ["sh", "-c", "exit 3"])
        if rc != 3:
            raise SystemExit("a command that exits with 3: ended with %d" % rc)
        print("a command that ends by itself: its status, and nothing left behind")
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
