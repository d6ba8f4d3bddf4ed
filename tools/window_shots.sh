#!/usr/bin/env bash
# Builds the window picture program and runs it under a virtual display,
# saving the pictures of docs/shots (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/shots}"
mkdir -p "$out"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target sw_window_shots >/dev/null
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" build/sw_window_shots "$out"
