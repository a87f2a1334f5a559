#!/usr/bin/env bash
# Builds the Debian packages of qrfx with CPack: build/package/qrfx_<version>_<arch>.deb
# and, where the Python module is built, python3-qrfx_<version>_<arch>.deb.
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
rm -f "$build"/qrfx_*.deb "$build"/python3-qrfx_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/qrfx_*.deb)
# The Python module's package, built where pybind11 is installed.
pydeb=$(ls "$build"/python3-qrfx_*.deb 2>/dev/null || true)
built=$PWD/$build/qrfx
for package in $deb $pydeb; do
  echo "=== $package"
  dpkg-deb --field "$package" Package Version Architecture Depends
  dpkg-deb --contents "$package" | awk '{print "    " $6}'
done
[ "$check" = 1 ] || exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
if dpkg-query -W -f '${Status}' qrfx python3-qrfx 2>/dev/null | grep -q 'installed'; then
  echo "a qrfx package is installed already; remove it first (dpkg -r qrfx)" >&2
  exit 1
fi

work=$(mktemp -d)
installed=0
cleanup() {
  if [ "$installed" = 1 ]; then
    [ -z "$pydeb" ] || $SUDO dpkg -r python3-qrfx >/dev/null || true
    $SUDO dpkg -r qrfx >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

echo "=== dpkg -i"
installed=1
$SUDO dpkg -i "$deb" $pydeb >/dev/null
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

if [ -n "$pydeb" ]; then
  # The installed module reads the installed MetaStock sample, from a folder
  # where no build tree is in reach.
  if (cd "$work" && /usr/bin/python3 -c "import qrfx, sys; f = qrfx.read_metastock(sys.argv[1]); assert len(f) > 0; print('    import qrfx:', len(f), 'prices from', qrfx.__file__)" "$docs/examples/metastock/mstock"); then :; else
    echo "    import qrfx: FAILED" >&2
    status=1
  fi
fi

echo "=== dpkg -r"
[ -z "$pydeb" ] || $SUDO dpkg -r python3-qrfx >/dev/null
$SUDO dpkg -r qrfx >/dev/null
installed=0
if [ -e /usr/bin/qrfx ] || [ -e "$docs" ]; then
  echo "dpkg -r left files behind" >&2
  status=1
fi
exit $status
