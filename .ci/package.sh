#!/usr/bin/env bash
# Packaging and the 64-bit Arm build:
#  1. builds the release and the Debian packages (cmake --workflow --preset package);
#  2. installs to a temporary prefix and builds the example consumer against it, once through
#     the CMake package and once through pkg-config, and runs both;
#  3. unpacks the Debian packages into a temporary directory (the machine is left as it was),
#     checks that dpkg would install them here, runs the packaged svgfill on the example template,
#     builds the consumer against the unpacked development package, and checks the manual page:
#     no groff warnings, man renders it, and its examples print what they show;
#  4. cross-compiles for aarch64 and runs every test under qemu (cmake --workflow --preset
#     aarch64).
# On a fresh Debian machine it installs what it lacks first.
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
need() { command -v "$1" >/dev/null || missing+=("$2"); }
need cmake cmake
need ninja ninja-build
need g++ g++
need python3 python3
need setpriv util-linux
need dpkg-shlibdeps dpkg-dev
need pkg-config pkg-config
need man man-db
need groff groff-base
need aarch64-linux-gnu-g++ g++-aarch64-linux-gnu
command -v qemu-aarch64 >/dev/null || command -v qemu-aarch64-static >/dev/null ||
  missing+=(qemu-user)
# libgtest-dev brings both the host libraries and the sources the cross build compiles.
{ [ -f /usr/include/gtest/gtest.h ] && [ -f /usr/src/googletest/CMakeLists.txt ]; } ||
  missing+=(libgtest-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" \
    >/dev/null
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
step() { echo "== $* (at ${SECONDS}s)"; }
# Fails with both texts shown when a program's output is not the expected file.
same() {
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $1 differs from $2" >&2
    diff "$1" "$2" | head -20 >&2 || true
    exit 1
  fi
}

step "release build and Debian packages"
cmake --workflow --preset package >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; exit 1; }
grep "generated" "$tmp/package.log"
shopt -s nullglob
debs=(build/package/*.deb)
[ ${#debs[@]} -eq 2 ] || { echo "FAIL: expected two packages, found ${debs[*]}" >&2; exit 1; }

step "install to a temporary prefix; the consumer through find_package and pkg-config"
cmake --install build/package --prefix "$tmp/prefix" >/dev/null
cmake -S examples/consumer -B "$tmp/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" >/dev/null
cmake --build "$tmp/consumer" >/dev/null
"$tmp/consumer/fill_invoice" >"$tmp/out.svg"
same "$tmp/out.svg" examples/consumer/expected.svg
pc=$(find "$tmp/prefix" -name svgfill.pc)
# shellcheck disable=SC2046  # the flags are words
c++ -std=c++23 examples/consumer/main.cpp \
  $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs svgfill) -o "$tmp/consumer-pc"
"$tmp/consumer-pc" >"$tmp/out.svg"
same "$tmp/out.svg" examples/consumer/expected.svg

step "Debian packages: install check, the packaged command, the development package"
for deb in "${debs[@]}"; do
  dpkg-deb --field "$deb" Package Version Architecture Depends
  dpkg-deb -x "$deb" "$tmp/deb"
done
# dpkg checks dependencies and conflicts against this machine without changing it.
dpkg --dry-run -i "${debs[@]}" >/dev/null
"$tmp/deb/usr/bin/svgfill" examples/template.svg >"$tmp/out.svg"
same "$tmp/out.svg" examples/template.filled.svg
cmake -S examples/consumer -B "$tmp/consumer-deb" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/deb/usr" \
  >/dev/null
cmake --build "$tmp/consumer-deb" >/dev/null
"$tmp/consumer-deb/fill_invoice" >"$tmp/out.svg"
same "$tmp/out.svg" examples/consumer/expected.svg

step "manual page"
page="$tmp/deb/usr/share/man/man1/svgfill.1"
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || { echo "FAIL: groff warns: $warnings" >&2; exit 1; }
MANWIDTH=80 MANPAGER=cat man -l "$page" >"$tmp/man.txt" 2>"$tmp/man.err"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; exit 1; }
grep -q "EXIT STATUS" "$tmp/man.txt"
python3 tests/e2e/man_examples.py "$page" examples "$tmp/deb/usr/bin/svgfill"

step "aarch64 cross build, every test under qemu"
cmake --workflow --preset aarch64

step "done"
