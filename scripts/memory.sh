#!/usr/bin/env bash
# Converts generated Prodigy downloads of 1 MB and 1 GB (and one holding a
# single 100 MB line without a line end) with the release build and prints the
# peak resident memory of each run (/usr/bin/time -v): it must not grow with
# the input. The inputs live in a temporary folder that is removed afterwards.
#
#   scripts/memory.sh [SIZE_MB...]     default: 1 1024
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x /usr/bin/time ] || { echo "memory: /usr/bin/time is missing (apt-get install time)"; exit 1; }
scripts/build.sh release >/dev/null
qrfx=$PWD/build/release/qrfx
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1 1024)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printf 'Service=PRODIGY\r\nDnldData=q.csv\r\nOutputData=out.csv\r\n' >run.par
# One megabyte of current quotes for 1000 symbols, repeated.
awk 'BEGIN { n = 0; while (n < 1048576) {
  line = sprintf("\"S%03d\",\"03/09/93\",38.75,1.375,38.75,38.75,37.75,%d,\"*  \"\r\n", NR % 1000, 58200 + NR)
  printf "%s", line; n += length(line); NR++ } }' >chunk.csv

convert() {  # label: converts q.csv and reports the peak memory
  local label=$1 bytes lines
  bytes=$(stat -c %s q.csv)
  /usr/bin/time -v "$qrfx" --today 1996-03-15 run.par status.txt >report.txt 2>time.txt
  lines=$(wc -l <out.csv)
  printf 'memory: %-28s %12d bytes in, %9d lines out, status "%s", peak RSS %s kB\n' "$label" "$bytes" "$lines" \
    "$(tr -d '\r\n' <status.txt)" "$(awk -F': ' '/Maximum resident/ {print $2}' time.txt)"
  rm -f out.csv
}

for mb in "${sizes[@]}"; do
  : >q.csv
  for ((i = 0; i < mb; i++)); do cat chunk.csv >>q.csv; done
  convert "Prodigy download of ${mb} MB"
done
{ head -c $((100 << 20)) /dev/zero | tr '\0' 'x'; printf '\r\n'; head -3 chunk.csv; } >q.csv
convert "one 100 MB line, then 3"
