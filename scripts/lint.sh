#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (.clang-format) makes of it.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "lint: clang-format is not installed" >&2; exit 1; }
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
echo "lint: every source is formatted"
