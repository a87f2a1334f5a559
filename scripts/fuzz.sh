#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz preset, clang) and runs each one on its
# corpus for SECONDS (10 by default), one after the other.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     e.g. scripts/fuzz.sh 600 fuzz_services
#
# FUZZ_WORKERS=N runs each target in N processes (libFuzzer's fork mode).
# New inputs go to build/fuzz/corpus/<target>/ (fuzz/corpus/ stays as it is
# committed); a crash or a failed check leaves its input in
# build/fuzz/findings/<target>/ and makes the script fail.
# Without clang and its libFuzzer runtime (scripts/install-deps.sh installs
# both) the run is skipped with a notice.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-10}
[ $# -gt 0 ] && shift
workers=${FUZZ_WORKERS:-1}

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cc"
if ! command -v clang++ >/dev/null || ! clang++ -fsanitize=fuzzer "$probe/p.cc" -o "$probe/p" 2>/dev/null; then
  echo "fuzz: clang++ with libFuzzer is not installed; the fuzz run is skipped"
  exit 0
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

status=0
for target in "${targets[@]}"; do
  # Absolute paths: the targets work in a scratch folder of their own.
  bin=$PWD/build/fuzz/fuzz/$target
  work=$PWD/build/fuzz/corpus/$target
  findings=$PWD/build/fuzz/findings/$target
  log=$PWD/build/fuzz/$target.log
  mkdir -p "$work" "$findings"
  args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536
        -artifact_prefix="$findings/" -print_final_stats=1)
  [ "$workers" -gt 1 ] && args+=(-fork="$workers")
  if "$bin" "${args[@]}" "$work" "$PWD/fuzz/corpus/$target" >"$log" 2>&1; then
    if [ "$workers" -gt 1 ]; then
      runs=$(grep -o '^#[0-9]*:' "$log" | tail -1 | tr -d '#:')
    else
      runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}')
    fi
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | awk '{print $2}')
    echo "fuzz: $target: ${seconds}s, $runs executions, coverage ${cov:-?} edges, no finding"
  else
    echo "fuzz: $target FAILED; input in $findings/, log $log:"
    grep -E 'ERROR|SUMMARY|check failed|runtime error' "$log" | head -20
    status=1
  fi
done
exit $status
