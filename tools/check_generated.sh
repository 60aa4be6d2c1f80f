#!/usr/bin/env bash
# Regenerates every generated source into a scratch directory from the inputs kept in
# tools/data, and fails if any differs from the committed one by a single byte.
set -euo pipefail
cd "$(dirname "$0")/.."
data=tools/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 tools/gen_unicode_tables.py "$data/xml10/char-classes.txt" "$data/unicode" \
  "$scratch/unicode_tables.cpp"
cmp "$scratch/unicode_tables.cpp" xmltree/src/text/unicode_tables.cpp

mkdir -p "$scratch/charset"
python3 tools/gen_charset_tables.py "$data/whatwg-encoding" --ucd "$data/unicode" \
  --out "$scratch/charset" >/dev/null
for f in "$scratch"/charset/*; do
  cmp "$f" "xmltree/src/charset/$(basename "$f")"
done
# The same again with the generators' own defaults, which must be the same inputs.
python3 tools/gen_charset_tables.py --out "$scratch/charset" >/dev/null
for f in "$scratch"/charset/*; do
  cmp "$f" "xmltree/src/charset/$(basename "$f")"
done
echo "generated sources are up to date"
