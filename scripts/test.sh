#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build,
# then the build with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
for preset in release debug; do
  echo "=== $preset build"
  scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$jobs"
done
