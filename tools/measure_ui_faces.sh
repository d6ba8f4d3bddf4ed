#!/usr/bin/env bash
# Measures candidate faces for the windows' text: runs the text-fit check of
# every window in each face and prints how many controls' text does not
# fit. The face with the fewest misfits that stays readable is the
# program's (platform/forms/UiFont.cpp). DejaVu Sans Condensed comes with
# Debian's fonts-dejavu-extra.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build build --target sw_windows_tests -j 3 >/dev/null
faces=("${@}")
if [ ${#faces[@]} -eq 0 ]; then
  faces=("DejaVu Sans:11" "DejaVu Sans:10" "DejaVu Sans:9" "DejaVu Sans Condensed:11" "DejaVu Sans Condensed:10"
         "Liberation Sans:11" "Liberation Sans:10")
fi
printf '%-28s %8s\n' "face:pixels" "misfits"
for face in "${faces[@]}"; do
  if ! fc-list ":family=${face%:*}" | grep -q .; then
    printf '%-28s %8s\n' "$face" "not installed"
    continue
  fi
  out=$(SW_UI_FACE="$face" QT_QPA_PLATFORM=offscreen build/sw_windows_tests \
          --gtest_filter=TextFit.EveryWindowsTextFitsItsControls 2>&1 || true)
  count=$(printf '%s\n' "$out" | sed -n 's/^\([0-9]*\) controls do not fit:$/\1/p' | head -1)
  printf '%-28s %8s\n' "$face" "${count:-0}"
done
