#!/usr/bin/env bash
# Checks every C++ file of the repository (*.cpp and *.h that git tracks) against .clang-format
# with Debian 12's clang-format 14, and fails naming each file that it would change, with the
# number of lines.
#   tools/check_format.sh          check
#   tools/check_format.sh --fix    format every file in place
set -euo pipefail
cd "$(dirname "$0")/.."

format=$(command -v clang-format-14 || command -v clang-format || true)
[ -n "$format" ] || { echo "check_format: no clang-format (apt-get install -y clang-format)" >&2; exit 1; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print | sed 's|^\./||' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  "$format" -i "${files[@]}"
  echo "formatted ${#files[@]} files"
  exit 0
fi

failed=0
for f in "${files[@]}"; do
  lines=$("$format" --style=file "$f" | diff "$f" - | grep -c '^<' || true)
  if [ "$lines" -ne 0 ]; then
    echo "check_format: $f: $lines lines differ from .clang-format ($format -i $f)"
    failed=1
  fi
done
echo "check_format: ${#files[@]} files with $("$format" --version | grep -o 'version [0-9.]*')"
exit "$failed"
