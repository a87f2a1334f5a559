#!/bin/sh
# Ends large conversions (one file, a file per security, a SQLite database, a
# MetaStock directory) by SIGKILL, SIGTERM and SIGINT at many moments and
# checks after each that the output holds the previous data or the whole
# new data, that nothing is left that the next run does not remove, and that
# the status file never claims a run that did not end. CI runs the same tests with fewer moments. Usage: scripts/kill-test.sh [MOMENTS] [PRESET]
set -eu
cd "$(dirname "$0")/.."
moments=${1:-200}
preset=${2:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 6 >/dev/null
QRFX_KILL_POINTS=$moments "build/$preset/tests/qrfx_tests" --gtest_filter='LargeRun.*:FolderRun.*:DatabaseRun.*:MetaStockRun.*'
