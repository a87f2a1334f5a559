#!/usr/bin/env bash
# Installs what is missing, builds qrfx and converts every bundled sample in
# examples/: each folder holds a parameter file and its input; the output is
# written into out/ beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
qrfx=$PWD/build/release/qrfx
status=0
for par in examples/*/*.par; do
  dir=$(dirname "$par")
  name=$(basename "$par")
  mkdir -p "$dir/out"
  echo "=== $dir/$name"
  if (cd "$dir" && "$qrfx" --batch "$name" out/STATUS.TXT >out/report.txt); then
    :
  else
    status=1
  fi
  echo "    report:  $dir/out/report.txt"
  echo "    status:  $(tr -d '\r' <"$dir/out/STATUS.TXT")"
  for f in "$dir"/out/*; do
    case "$(basename "$f")" in report.txt|STATUS.TXT) ;; *) echo "    output:  $f ($(wc -l <"$f") lines)";; esac
  done
done
exit $status
