#!/usr/bin/env bash
# Pages per second of the render library against rsvg-convert on a credit-card badge
# (bench/render/badge.svg: four texts, three rectangles, an embedded PNG): a PDF per row, a PNG
# per row and one PDF of all rows, on one thread and on four, against one rsvg-convert process
# per row (one at a time and four at a time) and one rsvg-convert for all rows.
#
#   bench/render/run.sh [--rows N] [--repeats N]      (defaults: 500 rows, 3 repeats)
#
# Builds the release preset, compiles render_bench.cpp against its libraries, and writes the
# table to standard output; bench/render/RESULTS.md holds the last run. Needs librsvg2-dev,
# libcairo2-dev, librsvg2-bin and poppler-utils.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$root/build/bench-render
mkdir -p "$work"

(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release >/dev/null)
release=$root/build/release
# shellcheck disable=SC2046  # pkg-config's flags are words
g++ -std=c++23 -O2 -pthread "$here/render_bench.cpp" -o "$work/render_bench" \
  -I"$root/pkg/render/include" -I"$root/pkg/filler/include" -I"$root/xmltree/include" \
  -I"$release/include" "$release/pkg/render/libsvgfill_render.a" \
  "$release/pkg/filler/libsvgfill_filler.a" "$release/xmltree/libsvgfill_xmltree.a" \
  $(pkg-config --libs librsvg-2.0 cairo-pdf cairo-png fontconfig gio-2.0)

echo "$(nproc) cores; $(rsvg-convert --version); svgfill's render library with the same librsvg" >&2
python3 "$here/bench_render.py" "$work/render_bench" "$release/svgfill-merge" "$here/badge.svg" \
  "$work" "$@"
