#!/usr/bin/env bash
# A project that embeds svgfill (examples/embedding), by add_subdirectory and by FetchContent:
# it builds, its program prints what the installed consumer prints, svgfill builds nothing but
# its two libraries, its install puts nothing of svgfill's in place, and neither svgfill's
# warnings nor its sanitizer flags (asked for with SVGFILL_SANITIZE) reach the parent's target.
set -euo pipefail
cd "$(dirname "$0")/.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for way in add_subdirectory fetchcontent; do
  build="$tmp/$way"
  fetch=OFF
  [ "$way" = fetchcontent ] && fetch=ON
  cmake -S examples/embedding -B "$build" -G Ninja -DEMBED_WITH_FETCHCONTENT=$fetch \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$tmp/configure.log" 2>&1 ||
    { cat "$tmp/configure.log"; fail "$way: configure"; }
  cmake --build "$build" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "$way: build"; }
  "$build/fill_invoice" | cmp - examples/consumer/expected.svg || fail "$way: the program's output"

  # Built: the parent's program and svgfill's two libraries, nothing else.
  built=$(cd "$build" && find . -type f \( -perm -u+x -o -name '*.a' -o -name '*.so*' \) \
    ! -path '*/CMakeFiles/*' -printf '%f\n' | sort | tr '\n' ' ')
  [ "$built" = "fill_invoice libsvgfill_filler.a libsvgfill_xmltree.a " ] ||
    fail "$way: built $built"
  # Installed: the parent's program alone.
  cmake --install "$build" --prefix "$tmp/prefix-$way" >/dev/null
  installed=$(cd "$tmp/prefix-$way" && find . -type f | sort | tr '\n' ' ')
  [ "$installed" = "./bin/fill_invoice " ] || fail "$way: installed $installed"
  echo "$way: builds the libraries only, installs nothing of svgfill's"
done

# svgfill's own options stay on svgfill's targets: the parent's source gets none of them.
build="$tmp/sanitize"
cmake -S examples/embedding -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DSVGFILL_SANITIZE=ON -DSVGFILL_WERROR=ON -DSVGFILL_HARDENING=ON \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build "$build" >/dev/null
python3 - "$build/compile_commands.json" <<'PY'
import json, sys
commands = json.load(open(sys.argv[1]))
parent = [c["command"] for c in commands if c["file"].endswith("consumer/main.cpp")]
ours = [c["command"] for c in commands if "/xmltree/src/" in c["file"]]
assert parent and ours, "no compile commands"
for flag in ("-fsanitize=", "-Werror", "-Wconversion", "-D_FORTIFY_SOURCE", "-fvisibility"):
    assert flag in ours[0], "svgfill's own source lacks " + flag
    assert flag not in parent[0], "the parent's source got " + flag + ": " + parent[0]
print("svgfill's flags stay on svgfill's targets")
PY
"$build/fill_invoice" | cmp - examples/consumer/expected.svg || fail "sanitized: the output"
