#!/usr/bin/env bash
# Decoding streams: the same ASCII-only drawing declared UTF-8 and windows-1252 must cost about
# the same time and the same peak memory, since the decoder works through fixed buffers.
# Usage: bench/decoding.sh [SVGFILL] [SIZE_MB]   (defaults: build/release/svgfill, 100)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)
svgfill=${1:-$root/build/release/svgfill}
size=${2:-100}
work=$root/build/bench/decoding
mkdir -p "$work"
command -v hyperfine >/dev/null || apt-get install -y hyperfine >/dev/null
[ -x /usr/bin/time ] || apt-get install -y time >/dev/null
if [ ! -x "$svgfill" ]; then
  (cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --target svgfill >/dev/null)
fi

utf8=$work/ascii-$size-utf8.svg
latin=$work/ascii-$size-windows-1252.svg
if [ ! -f "$latin" ]; then
  python3 "$here/gen_drawing.py" --size-mb "$size" -o "$work/drawing.svg"
  # Every byte above 0x7F becomes "?": the same text is then ASCII in both encodings.
  python3 - "$work/drawing.svg" "$utf8" "$latin" <<'PY'
import sys
data = bytes(b if b < 0x80 else 0x3F for b in open(sys.argv[1], "rb").read())
open(sys.argv[2], "wb").write(data)
open(sys.argv[3], "wb").write(data.replace(b'encoding="UTF-8"', b'encoding="windows-1252"', 1))
PY
fi

"$svgfill" "$utf8" > "$work/utf8.out"
"$svgfill" "$latin" > "$work/latin.out"
cmp "$work/utf8.out" "$work/latin.out" && echo "outputs identical (the decoded declaration names UTF-8)"
for f in "$utf8" "$latin"; do
  /usr/bin/time -f "peak RSS %M KB  $(basename "$f")" "$svgfill" "$f" > /dev/null
done
hyperfine -N --warmup 2 --runs 10 "$svgfill $utf8" "$svgfill $latin"
