#!/usr/bin/env bash
# Fails when a C++ source differs from what clang-format (.clang-format) makes
# of it, or when clang-tidy (.clang-tidy) finds anything in the program's
# sources. clang-tidy reads the compile commands of a clang configuration
# (the tidy preset), so that no GCC-only flag reaches it.
set -euo pipefail
cd "$(dirname "$0")/.."
for tool in clang-format clang-tidy run-clang-tidy clang++; do
  command -v "$tool" >/dev/null || { echo "lint: $tool is not installed (scripts/install-deps.sh)" >&2; exit 1; }
done
git ls-files '*.cc' '*.h' | xargs clang-format --dry-run --Werror
echo "lint: every source is formatted"
# A reader of an online service or of delimited files sees its run through
# ReaderContext alone.
if git grep -n '#include "core/conversion.h"' -- 'services/*'; then
  echo "lint: a service reader includes core/conversion.h; it takes a ReaderContext" >&2
  exit 1
fi
# So do the TeleChart and MetaStock readers, through DatabaseContext, with
# what the database readers share (the MetaStock listing, the browser and
# the run's context keep the whole run).
if git grep -n '#include "core/conversion.h"' -- databases/telechart.{cc,h} databases/period_selection.cc \
    databases/ticker_list.cc databases/database_progress.cc databases/database_files.cc \
    databases/metastock_conversion.{cc,h} databases/metastock_files.{cc,h} databases/mbf.cc; then
  echo "lint: a database reader includes core/conversion.h; it takes a DatabaseContext" >&2
  exit 1
fi
# No file the run's state headers include includes them back.
python3 scripts/core_include_graph.py

cmake --preset tidy >/dev/null
# The layers, the test writers, the tests, benchmarks and fuzz targets; a
# header is checked where it is included.
sources=()
while IFS= read -r file; do sources+=("$PWD/$file"); done < <(
  git ls-files 'platform/*.cc' 'console/*.cc' 'core/*.cc' 'services/*.cc' 'databases/*.cc' 'run/*.cc' 'shell/*.cc' \
    'testing/*.cc' 'tests/*.cc' 'bench/*.cc' 'fuzz/*.cc')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy -quiet -j "${QRFX_LINT_JOBS:-8}" -p build/tidy "${sources[@]}" >"$log" 2>&1 ||
    grep -qE '(warning|error): ' "$log"; then
  sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -vE '^(clang-tidy|[0-9]+ warnings? generated|Suppressed|Use -header-filter)'
  echo "lint: clang-tidy found the above" >&2
  exit 1
fi
echo "lint: clang-tidy finds nothing"
