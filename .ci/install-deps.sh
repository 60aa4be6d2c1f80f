#!/usr/bin/env bash
# Installs, on a Debian 12 machine, every package that CI needs and the machine lacks; with
# nothing missing it changes nothing and needs no network. The scripts under .ci/ run it first.
set -euo pipefail

missing=()
# Commands and the packages they come in.
need() { command -v "$1" >/dev/null || missing+=("$2"); }
need cmake cmake
need ninja ninja-build
need g++ g++
need clang++ clang
need clang-format clang-format
need python3 python3
need setpriv util-linux
need gzip gzip
# CPack's dependency step runs file on every installed file, then dpkg-shlibdeps.
need file file
need dpkg-shlibdeps dpkg-dev
need lintian lintian
need pkg-config pkg-config
need man man-db
need groff groff-base
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
command -v qemu-aarch64 >/dev/null || command -v qemu-aarch64-static >/dev/null ||
  missing+=(qemu-user)
# libgtest-dev brings both the host libraries and the sources the cross build compiles.
{ [ -f /usr/include/gtest/gtest.h ] && [ -f /usr/src/googletest/CMakeLists.txt ]; } ||
  missing+=(libgtest-dev)
# simdjson, with which svgfill-merge reads JSON rows.
[ -f /usr/include/simdjson.h ] || missing+=(libsimdjson-dev)
# zint for svgfill::codes; rsvg-convert and zbarimg for the tests that render its codes and
# read them back.
[ -f /usr/include/zint.h ] || missing+=(libzint-dev)
need rsvg-convert librsvg2-bin
need zbarimg zbar-tools
# pdftotext, for the lines of the rendered Inkscape templates (tests/e2e/inkscape_cases.py).
need pdftotext poppler-utils
# Clang's sanitizer and libFuzzer runtimes.
ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.asan-*.a >/dev/null 2>&1 &&
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1 ||
  missing+=(libclang-rt-dev)

if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
fi
