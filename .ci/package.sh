#!/usr/bin/env bash
# Packaging, the shared libraries and the 64-bit Arm build:
#  1. builds the release and the Debian packages (cmake --workflow --preset package) and has
#     lintian check them: no error and no warning;
#  2. installs to a temporary prefix and builds the example consumer against it as C++20, with
#     g++ and with clang++, once through the CMake package (find_package with components) and
#     once through pkg-config, and runs each; and a program that draws a code with
#     svgfill::codes, where the build has it;
#  3. unpacks the Debian packages into a temporary directory (the machine is left as it was),
#     checks that dpkg would install them here, runs the packaged svgfill on the example template,
#     builds the consumer against the unpacked development package, and checks the manual page:
#     no groff warnings, man renders it, and its examples print what they show;
#  4. builds the shared libraries and runs the tests that apply (workflow "shared"), checks their
#     SONAME, installs them and runs the consumer and the command against the installed ones;
#  5. cross-compiles for aarch64 and runs every test under qemu (cmake --workflow --preset
#     aarch64).
# On a fresh Debian machine it installs what it lacks first (.ci/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash .ci/install-deps.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
step() { echo "== $* (at ${SECONDS}s)"; }
fail() { echo "FAIL: $*" >&2; exit 1; }
# Fails with both texts shown when a program's output is not the expected file.
same() {
  if ! cmp -s "$1" "$2"; then
    echo "FAIL: $1 differs from $2" >&2
    diff "$1" "$2" | head -20 >&2 || true
    exit 1
  fi
}
# The consumer against svgfill installed under PREFIX, with compiler CXX, through the CMake
# package: built as C++20 (the package must ask for no more), and its output checked.
consumer_cmake() {
  local prefix=$1 cxx=$2 build=$3
  cmake -S examples/consumer -B "$build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/consumer.log" 2>&1 ||
    { cat "$tmp/consumer.log"; fail "consumer with $cxx: configure"; }
  cmake --build "$build" >"$tmp/consumer.log" 2>&1 ||
    { cat "$tmp/consumer.log"; fail "consumer with $cxx: build"; }
  grep -q -- '-std=c++20 ' "$build/compile_commands.json" ||
    fail "consumer with $cxx: not compiled as C++20: $(grep -o -- '-std=[^ ]*' "$build/compile_commands.json")"
  "$build/fill_invoice" >"$tmp/out.svg"
  same "$tmp/out.svg" examples/consumer/expected.svg
}
# The same through pkg-config, with -std=c++20 as the README gives it.
consumer_pkg_config() {
  local pcdir=$1 cxx=$2 out=$3
  # shellcheck disable=SC2046  # the flags are words
  "$cxx" -std=c++20 examples/consumer/main.cpp \
    $(PKG_CONFIG_PATH=$pcdir pkg-config --cflags --libs svgfill) -o "$out"
  "$out" >"$tmp/out.svg"
  same "$tmp/out.svg" examples/consumer/expected.svg
}

step "release build and Debian packages"
cmake --workflow --preset package >"$tmp/package.log" 2>&1 || { cat "$tmp/package.log"; exit 1; }
grep "generated" "$tmp/package.log"
shopt -s nullglob
debs=(build/package/*.deb)
[ ${#debs[@]} -eq 2 ] || fail "expected two packages, found ${debs[*]}"

step "lintian"
# An error or a warning fails; informational tags (sections such as .comment that could be
# stripped) are counted. CI runs as root, which lintian only remarks on.
status=0
lintian --fail-on error,warning --display-info "${debs[@]}" >"$tmp/lintian.txt" 2>&1 || status=$?
grep -v -e 'running with root privileges' -e '^I: ' "$tmp/lintian.txt" || true
echo "lintian: $(grep -c '^I: ' "$tmp/lintian.txt" || true) informational tags, status $status"
[ "$status" -eq 0 ] || fail "lintian finds errors or warnings"

step "install to a temporary prefix; the consumer through find_package and pkg-config, C++20"
cmake --install build/package --prefix "$tmp/prefix" >/dev/null
targets=$(find "$tmp/prefix" -name svgfillTargets.cmake)
grep -q 'INTERFACE_COMPILE_FEATURES "cxx_std_20"' "$targets" ||
  fail "the CMake package does not ask for C++20: $(grep COMPILE_FEATURES "$targets")"
pc=$(find "$tmp/prefix" -name svgfill.pc)
for cxx in g++ clang++; do
  consumer_cmake "$tmp/prefix" "$cxx" "$tmp/consumer-$cxx"
  consumer_pkg_config "$(dirname "$pc")" "$cxx" "$tmp/consumer-pc-$cxx"
done
# svgfill::codes, where the build has it: a program that draws a code, through the CMake
# component and through svgfill-codes.pc, as C++20.
if [ -n "$(find "$tmp/prefix" -name svgfill-codes.pc)" ]; then
  mkdir -p "$tmp/codes"
  cp tests/codes/command/draw_one.cpp tests/codes/command/main.cpp "$tmp/codes/"
  printf 'cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES CXX)\n%s\n%s\n%s\n' \
    'find_package(svgfill 0.1 REQUIRED COMPONENTS codes)' \
    'add_executable(draw main.cpp draw_one.cpp)' \
    'target_link_libraries(draw PRIVATE svgfill::codes)' >"$tmp/codes/CMakeLists.txt"
  cmake -S "$tmp/codes" -B "$tmp/codes/build" -G Ninja -DCMAKE_PREFIX_PATH="$tmp/prefix" \
    >"$tmp/codes.log" 2>&1 && cmake --build "$tmp/codes/build" >>"$tmp/codes.log" 2>&1 ||
    { cat "$tmp/codes.log"; fail "a consumer of svgfill::codes through find_package"; }
  "$tmp/codes/build/draw" | grep -q '^M4 4H' || fail "the codes consumer drew no code"
  # shellcheck disable=SC2046  # the flags are words
  g++ -std=c++20 "$tmp/codes/main.cpp" "$tmp/codes/draw_one.cpp" \
    $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs svgfill-codes) -o "$tmp/codes/pc"
  "$tmp/codes/pc" | grep -q '^M4 4H' || fail "the codes consumer through pkg-config drew no code"
fi
# A component svgfill does not have is not found.
mkdir -p "$tmp/nocomponent"
printf 'cmake_minimum_required(VERSION 3.25)\nproject(p LANGUAGES CXX)\n%s\n' \
  'find_package(svgfill REQUIRED COMPONENTS filler nosuch)' >"$tmp/nocomponent/CMakeLists.txt"
if cmake -S "$tmp/nocomponent" -B "$tmp/nocomponent/build" -DCMAKE_PREFIX_PATH="$tmp/prefix" \
  >"$tmp/nocomponent.log" 2>&1; then
  fail "find_package(svgfill COMPONENTS nosuch) succeeded"
fi
grep -q "svgfill has no component nosuch" "$tmp/nocomponent.log" ||
  { cat "$tmp/nocomponent.log"; fail "no message for the unknown component"; }

step "Debian packages: install check, the packaged command, the development package"
for deb in "${debs[@]}"; do
  dpkg-deb --field "$deb" Package Version Architecture Depends
  dpkg-deb -x "$deb" "$tmp/deb"
done
for package in svgfill libsvgfill-dev; do
  cmp "$tmp/deb/usr/share/doc/$package/copyright" packaging/debian/copyright
  zcat "$tmp/deb/usr/share/doc/$package/changelog.gz" | cmp - packaging/debian/changelog
done
# dpkg checks dependencies and conflicts against this machine without changing it.
dpkg --dry-run -i "${debs[@]}" >/dev/null
"$tmp/deb/usr/bin/svgfill" examples/template.svg >"$tmp/out.svg"
same "$tmp/out.svg" examples/template.filled.svg
consumer_cmake "$tmp/deb/usr" c++ "$tmp/consumer-deb"

step "manual page"
page="$tmp/svgfill.1"
zcat "$tmp/deb/usr/share/man/man1/svgfill.1.gz" >"$page"
cmp "$page" docs/svgfill.1
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
[ -z "$warnings" ] || fail "groff warns: $warnings"
MANWIDTH=80 MANPAGER=cat man -l "$tmp/deb/usr/share/man/man1/svgfill.1.gz" >"$tmp/man.txt" \
  2>"$tmp/man.err"
[ ! -s "$tmp/man.err" ] || { cat "$tmp/man.err" >&2; exit 1; }
for section in "EXIT STATUS" "SEE ALSO" "COPYRIGHT"; do
  grep -q "^$section" "$tmp/man.txt" || fail "the manual page has no $section"
done
python3 tests/e2e/man_examples.py "$page" examples "$tmp/deb/usr/bin/svgfill"

step "shared libraries: the tests that apply, SONAME, installed use"
cmake --workflow --preset shared >"$tmp/shared.log" 2>&1 || { cat "$tmp/shared.log"; exit 1; }
grep "tests passed" "$tmp/shared.log"
cmake --install build/shared --prefix "$tmp/shared" >/dev/null
for library in svgfill_xmltree svgfill_filler; do
  file=$(find "$tmp/shared" -name "lib$library.so.*.*.*")
  soname=$(readelf -d "$file" | grep -o 'Library soname: \[[^]]*\]')
  [ "$soname" = "Library soname: [lib$library.so.0.1]" ] || fail "$file: $soname"
done
consumer_cmake "$tmp/shared" g++ "$tmp/consumer-shared"
readelf -d "$tmp/consumer-shared/fill_invoice" | grep -q 'libsvgfill_filler.so.0.1' ||
  fail "the consumer did not link the shared library"
"$tmp/shared/bin/svgfill" examples/template.svg >"$tmp/out.svg"
same "$tmp/out.svg" examples/template.filled.svg

step "aarch64 cross build, every test under qemu"
cmake --workflow --preset aarch64

step "done"
