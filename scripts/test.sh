#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build,
# then the build with AddressSanitizer and UndefinedBehaviorSanitizer, then
# the ThreadSanitizer build (clang) over the tests that run threads: the
# pipeline, --jobs and the end-to-end runs (the tsan test preset's filter). In CI
# (CI set) or with QRFX_FUZZ=1 every fuzz target then runs for
# QRFX_FUZZ_SECONDS (10) on its corpus; QRFX_FUZZ=0 leaves that out.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
echo "=== lint"
scripts/lint.sh
jobs=$(nproc)
for preset in release debug; do
  echo "=== $preset build"
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "=== tsan build"
scripts/build.sh tsan
# A race fails the test it is found in.
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" ctest --preset tsan -j "$jobs"

echo "=== python module"
# Debian's interpreter, the one the module is built for; the tests import
# the module from build/release.
QRFX_BUILD_DIR=build/release /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python

fuzz=${QRFX_FUZZ:-}
[ -z "$fuzz" ] && { [ -n "${CI:-}" ] && fuzz=1 || fuzz=0; }
if [ "$fuzz" = 1 ]; then
  echo "=== fuzz targets"
  # Without clang the fuzz run is skipped, not failed: scripts/fuzz.sh says so.
  QRFX_FUZZ=1 scripts/install-deps.sh || echo "fuzz: clang could not be installed"
  scripts/fuzz.sh "${QRFX_FUZZ_SECONDS:-10}"
fi
