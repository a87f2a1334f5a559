#!/usr/bin/env bash
# Times one run of 1,000,000 price lines written to a file and the same run
# written into the terminal window (inside tmux), and prints both and their
# ratio. The window should take at most about three times as long.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-1000000}
qrfx=$PWD/build/release/qrfx
[ -x "$qrfx" ] || scripts/build.sh release >/dev/null
work=$(mktemp -d)
socket=qrfx-bench-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

awk -v n="$lines" 'BEGIN {
  print "\"SYMBOL\",\"DATE\",\"LAST\",\"CHANGE\",\"OPEN\",\"HIGH\",\"LOW\",\"VOLUME\",\"NOTE\""
  for (i = 0; i < n; i++) printf "\"S%05d\",\"03/09/93\",%d.75,1.375,38.75,38.75,37.75,58200,\"   \"\n", int(i / 20), 10 + i % 90
}' >"$work/big.csv"
printf 'Service=Prodigy\r\nDnldData=big.csv\r\nOutputData=out.csv\r\n' >"$work/file.par"
printf 'Service=Prodigy\r\nDnldData=big.csv\r\n' >"$work/window.par"

now() { date +%s.%N; }

start=$(now)
(cd "$work" && "$qrfx" --batch --today 1996-03-15 file.par >/dev/null)
file_time=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

start=$(now)
tmux -L "$socket" -f /dev/null new-session -d -x 100 -y 40 -c "$work" "$qrfx --today 1996-03-15 window.par"
until tmux -L "$socket" capture-pane -p | grep -q "Conversion complete"; do sleep 0.01; done
window_time=$(awk -v a="$(now)" -v b="$start" 'BEGIN { print a - b }')

printf 'lines: %d\nto a file:  %.2f s\nto the window: %.2f s\nratio: %.2f\n' \
  "$lines" "$file_time" "$window_time" "$(awk -v a="$window_time" -v b="$file_time" 'BEGIN { print a / b }')"
