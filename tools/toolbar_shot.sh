#!/usr/bin/env bash
# Builds the toolbar picture program and runs it under a virtual display,
# saving a picture of the screen (default /work/shots/toolbars.png).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-/work/shots/toolbars.png}"
mkdir -p "$(dirname "$out")"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target sw_toolbar_shot >/dev/null
xvfb-run -a -s "-screen 0 640x420x24" build/sw_toolbar_shot "$out"
echo "$out"
