#!/bin/sh
# Ends a large conversion by SIGKILL and by SIGTERM at many moments and checks
# after each that the output holds the previous file or the whole new one and
# the status file never claims a run that did not end. CI runs the same test
# with fewer moments. Usage: scripts/kill-test.sh [MOMENTS] [PRESET]
set -eu
cd "$(dirname "$0")/.."
moments=${1:-200}
preset=${2:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j 6 >/dev/null
QRFX_KILL_POINTS=$moments "build/$preset/tests/qrfx_tests" --gtest_filter='LargeRun.*'
