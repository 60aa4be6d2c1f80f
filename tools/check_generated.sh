#!/usr/bin/env bash
# Regenerates every generated source into a scratch directory and fails if any differs from
# the committed one.
set -euo pipefail
cd "$(dirname "$0")/.."
data=../shared/data
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

python3 tools/gen_unicode_tables.py "$data/xml10-char-classes.txt" /usr/share/unicode \
  "$scratch/unicode_tables.cpp"
diff -q "$scratch/unicode_tables.cpp" xmltree/src/unicode_tables.cpp

mkdir -p "$scratch/charset"
python3 tools/gen_charset_tables.py "$data/whatwg-encoding" --ucd /usr/share/unicode \
  --out "$scratch/charset" >/dev/null
for f in "$scratch"/charset/*; do
  diff -q "$f" "xmltree/src/charset/$(basename "$f")"
done
echo "generated sources are up to date"
