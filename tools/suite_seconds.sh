#!/usr/bin/env bash
# Runs the whole test suite once for each second in a list, with the noise generators'
# seeds taken from that second (SW_TEST_SECOND, see tests/core/PinnedSecond.cpp), and fails
# when any run fails. The list spreads over the seeds and holds seconds whose seeds once made
# granulator tests fail.
#   tools/suite_seconds.sh [build folder] [jobs]
set -uo pipefail

build=${1:-build}
jobs=${2:-3}
seconds=(
  1717993477 1717993517   # a new file's first sample held more than one grain
  1717993486 1717993554   # fewer than twenty grains after ten blocks
  1717993482 1717993655   # an onset due at the next block's first sample
  0 1 32767 1000000000 1234567890 1600000000 1700000000 1718000000
  1718003599 1750000000 1800000000 2000000000 2147483647 4102444800
)

failed=0
run=0
for second in "${seconds[@]}"; do
  run=$((run + 1))
  if (cd "$build" && SW_TEST_SECOND=$second ctest -j "$jobs" --output-on-failure >"ctest_second_$second.log" 2>&1); then
    echo "run $run, second $second: passed"
    rm -f "$build/ctest_second_$second.log"
  else
    echo "run $run, second $second: FAILED (see $build/ctest_second_$second.log)"
    failed=$((failed + 1))
  fi
done
echo "$run runs, $failed failed"
[ "$failed" -eq 0 ]
