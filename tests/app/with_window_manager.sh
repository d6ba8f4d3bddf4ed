#!/bin/sh
# Runs a command on the X display it is given (a virtual one in the test run)
# under a window manager, as on a user's desktop: maximising, activation and
# the keyboard scheme come from the window system, not from the offscreen
# stand-in of the other window tests.
#
#     with_window_manager.sh <command> [arguments...]
#
# However it ends (the command done, or this script stopped by a signal, as a
# test run's time limit or Ctrl+C does), the command and the window manager
# are ended and their folder is removed.
ready=$(mktemp -u)
home=$(mktemp -d)
wm=
command=
finish() {
  [ -n "$command" ] && kill "$command" 2>/dev/null
  if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
  fi
  rm -rf "$home" "$ready"
}
trap finish EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
# Its settings, log and caches go to a home of its own, not the user's.
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache \
  XDG_STATE_HOME=$home/.local/state openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
wm=$!
i=0
while [ ! -e "$ready" ] && [ $i -lt 400 ]; do
  sleep 0.05
  i=$((i + 1))
done
if [ ! -e "$ready" ]; then
  echo "the window manager did not start" >&2
  exit 1
fi
rm -f "$ready"
# Waited for in the background, so that a signal is taken at once rather than
# once the command is done.
"$@" &
command=$!
wait "$command"
status=$?
command=
exit $status
