#!/usr/bin/env bash
# atem, the open-source MetaStock dumper, reads the MetaStock directories
# qrfx writes: every real directory of ../shared/realdata (the archives
# unpacked once) is written with OutputStyle=METASTOCK, and atem's listing
# of the written directory must hold the records qrfx's CSV of the source
# holds, security by security in date and time order, prices to atem's five
# decimals, volumes and open interest whole. atem is built from its own
# repository outside this project (see docs/performance.md); CI does not
# have it, so this is a script and not a test.
#
# Usage: QRFX_ATEM=/path/to/atem scripts/atem-check.sh   (QRFX_BENCH_ATEM is taken too)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
atem=${QRFX_ATEM:-${QRFX_BENCH_ATEM:-}}
[ -x "$atem" ] || { echo "atem-check.sh: set QRFX_ATEM to an atem binary" >&2; exit 2; }
real=$root/../shared/realdata
[ -d "$real" ] || { echo "atem-check.sh: no real data at $real" >&2; exit 1; }
qrfx=$root/build/release/qrfx
[ -x "$qrfx" ] || { echo "atem-check.sh: build the release preset first" >&2; exit 1; }
work=${QRFX_ATEM_DIR:-$root/build/atem-check}
mkdir -p "$work/unpacked/asx"
if [ ! -e "$work/unpacked/done" ]; then
  for archive in "$real"/rudimeier_atem/test/msdir_*.tar.xz; do tar -C "$work/unpacked" -xJf "$archive"; done
  unzip -q -o -d "$work/unpacked/asx" "$real/m-szalik_metastock-viewer/MetaStock.ASX-MiningA-D (invalid archive).zip"
  touch "$work/unpacked/done"
fi

# atem's listing (tab-separated, with a header) against qrfx's CSV of the
# same records (Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt).
compare() {
  python3 - "$1" "$2" <<'PY'
import sys
def groups(rows):
    out, last = [], None
    for r in rows:
        if not out or r[0] != last:
            out.append([])
            last = r[0]
        out[-1].append(r)
    return [sorted(g, key=lambda r: (r[1], r[2])) for g in out]
def atem_rows(path):
    lines = open(path).read().splitlines()[1:]
    return [l.split("\t") for l in lines]
def csv_rows(path):
    rows = []
    for l in open(path).read().splitlines()[1:]:
        f = l.split(",")
        f[2] = f[2] or "00:00:00"
        f[3] = f[3] or "0"
        f[8] = f[8] or "0"
        rows.append(f)
    return rows
a = [r for g in groups(atem_rows(sys.argv[1])) for r in g]
q = [r for g in groups(csv_rows(sys.argv[2])) for r in g]
if len(a) != len(q):
    sys.exit("atem lists %d records, qrfx %d" % (len(a), len(q)))
for x, y in zip(a, q):
    same = x[:3] == y[:3] and all(abs(float(u) - float(v)) <= 0.000051 for u, v in zip(x[3:7], y[3:7]))
    same = same and float(x[7]) == float(y[7]) and abs(float(x[8]) - float(y[8])) < 1
    if not same:
        sys.exit("atem: %s\nqrfx: %s" % ("\t".join(x), ",".join(y)))
print(len(a))
PY
}

failed=0
while IFS= read -r -d '' dir; do
  case=$(printf '%s' "${dir#"$real"/}" | tr '/ ' '__')
  out=$work/$case
  rm -rf "$out" && mkdir -p "$out"
  printf 'Service=METASTOCK\r\nServiceDir=%s\r\nOutputData=%s\r\nBegDate=01/01/1900\r\nEndDate=12/31/2099\r\n' \
    "$dir" "$out/MS" >"$out/write.par"
  printf 'OutputStyle=METASTOCK\r\n' >>"$out/write.par"
  sed -e "s|^OutputData=.*|OutputData=$out/source.csv\r|" "$out/write.par" | grep -v '^OutputStyle' >"$out/csv.par"
  printf 'OutputStyle=CSV\r\nOutputFmt=Symbol,Date,Time,Open,High,Low,Close,Volume,OpenInt\r\n' >>"$out/csv.par"
  # A damaged source ends with an error status: both runs meet the same damage.
  "$qrfx" "$out/write.par" >"$out/write.log" 2>&1 || true
  "$qrfx" "$out/csv.par" >"$out/csv.log" 2>&1 || true
  "$atem" -f symbol,date,time,open,high,low,close,volume,openint "$out/MS" >"$out/written.atem"
  if result=$(compare "$out/written.atem" "$out/source.csv"); then
    printf '%-60s atem lists the same %s records\n' "${dir#"$real"/}" "$result"
  else
    printf '%-60s DIFFERS\n%s\n' "${dir#"$real"/}" "$result"
    failed=1
  fi
done < <(find "$real" "$work/unpacked" -type f \( -iname master -o -iname xmaster \) -printf '%h\0' | sort -zu)
exit $failed
