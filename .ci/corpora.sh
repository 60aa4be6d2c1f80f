#!/usr/bin/env bash
# Runs every SVG file of four Debian packages (about 9,200 files nobody on this project wrote)
# through the sanitizer build of svgfill, read whole and in pieces, and checks the results:
# tests/corpora/README.md.
# Installs the packages when missing and builds the asan preset when its commands are missing.
#   CORPORA_JOBS   parallel jobs (default: nproc)
# Arguments go to tests/corpora/check_corpora.py (for example a file's name, or --update).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(openclipart-svg librsvg2-tests inkscape-tutorials inkscape-open-symbols)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

if [ ! -x build/asan/svgfill ] || [ ! -x build/asan/svgfill-merge ] ||
  [ ! -x build/asan/tests/read_in_pieces ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan
fi

python3 tests/corpora/check_corpora.py -j "${CORPORA_JOBS:-$(nproc)}" "$@"
