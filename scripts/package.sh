#!/usr/bin/env bash
# Builds the Debian package of qrfx with CPack: build/package/qrfx_<version>_<arch>.deb.
#
#   scripts/package.sh            build the package and show what it holds
#   scripts/package.sh --check    then also install it with dpkg (as root or
#                                 through sudo), run the installed qrfx on every
#                                 installed sample, and remove the package again
#
# The check refuses to run when a qrfx package is already installed, so that it
# never replaces or removes one it did not install itself.
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: scripts/package.sh [--check]" >&2; exit 2 ;;
esac

QRFX_PACKAGE=1 scripts/install-deps.sh
build=build/package
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQRFX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
rm -f "$build"/qrfx_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qrfx_*.deb)
built=$PWD/$build/qrfx
echo "=== $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends
dpkg-deb --contents "$deb" | awk '{print "    " $6}'
[ "$check" = 1 ] || exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if dpkg-query -W -f '${Status}' qrfx 2>/dev/null | grep -q 'installed'; then
  echo "a qrfx package is installed already; remove it first (dpkg -r qrfx)" >&2
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then $SUDO dpkg -r qrfx >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "=== dpkg -i"
installed=1
$SUDO dpkg -i "$deb" >/dev/null
/usr/bin/qrfx --version
man -w qrfx
docs=/usr/share/doc/qrfx

# Every installed sample, converted by the installed program in a folder of
# its own, must end with "0 No errors." and write what the freshly built
# program writes for the same sample.
status=0
for par in "$docs"/examples/*/*.par; do
  sample=$(basename "$(dirname "$par")")
  for side in installed built; do
    mkdir -p "$work/$side"
    cp -r "$docs/examples/$sample" "$work/$side/"
    mkdir -p "$work/$side/$sample/out"
  done
  (cd "$work/installed/$sample" && /usr/bin/qrfx --today 1996-03-15 "$(basename "$par")" out/STATUS.TXT >out/report.txt) || true
  (cd "$work/built/$sample" && "$built" --today 1996-03-15 "$(basename "$par")" out/STATUS.TXT >out/report.txt) || true
  line=$(tr -d '\r' <"$work/installed/$sample/out/STATUS.TXT")
  if [ "$line" = "0 No errors." ] && diff -r "$work/built/$sample/out" "$work/installed/$sample/out" >/dev/null; then
    echo "    $sample: $line"
  else
    echo "    $sample: FAILED ($line)" >&2
    status=1
  fi
done

echo "=== dpkg -r"
$SUDO dpkg -r qrfx >/dev/null
installed=0
if [ -e /usr/bin/qrfx ] || [ -e "$docs" ]; then
  echo "dpkg -r left files behind" >&2
  status=1
fi
exit $status
