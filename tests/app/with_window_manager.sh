#!/bin/sh
# Runs a command on the X display it is given (a virtual one in the test run)
# under a window manager, as on a user's desktop: maximising, activation and
# the keyboard scheme come from the window system, not from the offscreen
# stand-in of the other window tests.
#
#     with_window_manager.sh <command> [arguments...]
ready=$(mktemp -u)
home=$(mktemp -d)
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
  kill $wm 2>/dev/null
  rm -rf "$home"
  exit 1
fi
rm -f "$ready"
"$@"
status=$?
kill $wm 2>/dev/null
wait $wm 2>/dev/null
rm -rf "$home"
exit $status
