#!/usr/bin/env bash
# Installs what building and testing qrfx needs, when it is missing.
# Debian packages only; runs apt-get as root (or through sudo).
set -euo pipefail

need=()
have_header() { [ -e "$1" ]; }
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
# ncurses with wide characters (ncursesw) for the terminal window.
{ have_header /usr/include/ncurses.h && have_header /usr/include/ncursesw/curses.h; } || need+=(libncurses-dev)
have_header /usr/include/gtest/gtest.h || need+=(libgtest-dev)
have_header /usr/include/benchmark/benchmark.h || need+=(libbenchmark-dev)
command -v tmux >/dev/null || need+=(tmux)
# The terminal tests find the program's process to send it signals.
command -v pgrep >/dev/null || need+=(procps)
command -v clang-format >/dev/null || need+=(clang-format)
# The tests unpack real MetaStock directories kept as archives.
command -v unzip >/dev/null || need+=(unzip)
command -v xz >/dev/null || need+=(xz-utils)
command -v man >/dev/null || need+=(man-db)
command -v groff >/dev/null || need+=(groff-base)
# SQLite output, and the programs that read each output style in the tests.
have_header /usr/include/sqlite3.h || need+=(libsqlite3-dev)
command -v sqlite3 >/dev/null || need+=(sqlite3)
command -v bean-check >/dev/null || need+=(beancount)
command -v ledger >/dev/null || need+=(ledger)
command -v hledger >/dev/null || need+=(hledger)
/usr/bin/python3 -c 'import pandas' 2>/dev/null || need+=(python3-pandas)
# The Python module (python/): built with pybind11, tested with pytest,
# installed by pip with Debian's setuptools; the documentation's plot.
have_header /usr/include/pybind11/pybind11.h || need+=(pybind11-dev)
/usr/bin/python3 -c 'import pybind11' 2>/dev/null || need+=(python3-pybind11)
[ -n "$(ls /usr/include/python3*/Python.h 2>/dev/null)" ] || need+=(python3-dev)
/usr/bin/python3 -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
/usr/bin/python3 -c 'import pytest' 2>/dev/null || need+=(python3-pytest)
/usr/bin/python3 -c 'import setuptools' 2>/dev/null || need+=(python3-setuptools)
/usr/bin/python3 -m pip --version >/dev/null 2>&1 || need+=(python3-pip)
/usr/bin/python3 -c 'import matplotlib' 2>/dev/null || need+=(python3-matplotlib)
if [ "${QRFX_PACKAGE:-0}" = 1 ]; then
  command -v dpkg-shlibdeps >/dev/null || need+=(dpkg-dev)
fi
# clang and its sanitizer runtimes: the ThreadSanitizer build, the lock
# annotations' check, clang-tidy in lint, and the fuzz targets.
command -v clang++ >/dev/null || need+=(clang)
compgen -G '/usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.tsan-x86_64.a' >/dev/null || need+=(libclang-rt-14-dev)
{ command -v clang-tidy && command -v run-clang-tidy; } >/dev/null || need+=(clang-tidy)

if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi
