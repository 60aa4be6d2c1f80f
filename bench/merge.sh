#!/usr/bin/env bash
# The merge benchmark: every row of a CSV file into a badge template of about 100 KB
# (bench/gen_badge.py), each row's document written to a file of its own, by
#   svgfill-merge   one process for all rows (--rows badge.csv --out out/{n}.svg);
#   xmlstarlet      one `xmlstarlet ed` process per row, setting the same three texts and the
#                   photo's xlink:href, run from one shell script;
#   cat per row     one `cat badge.svg > out/N.svg` per row, from one shell script: the cost
#                   of a process and a file per row, doing no work;
#   one cat         a single `cat` writing the bytes svgfill-merge writes, into one file: the
#                   cost of the bytes alone.
# It reports the times, the ratios to svgfill-merge and svgfill-merge's peak memory for a tenth
# of the rows and for all of them (which must be the same).
#
# usage: bench/merge.sh [--merge PATH] [--rows N] [--runs N] [--work DIR]
#   --merge PATH   time this svgfill-merge instead of building the release preset
#   --rows N       rows of the CSV file (default 10000)
#   --runs N       hyperfine runs of svgfill-merge and of one cat (default 5); the per-row
#                  scripts run once, after one warm-up of 100 rows
#   --work DIR     where the inputs and outputs go (default build/bench/merge); the outputs
#                  take about N * 100 KB, twice over
# Needs python3, hyperfine, xmlstarlet and GNU time; as root it installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

merge="" rows=10000 runs=5 work=build/bench/merge
while [ $# -gt 0 ]; do
  case "$1" in
    --merge) merge=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --work) work=$2; shift 2 ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
  esac
done

missing=()
command -v hyperfine >/dev/null || missing+=(hyperfine)
command -v xmlstarlet >/dev/null || missing+=(xmlstarlet)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "missing: ${missing[*]}" >&2; exit 1; fi
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
if [ -z "$merge" ]; then
  cmake --preset release >/dev/null && cmake --build --preset release >/dev/null
  merge=build/release/svgfill-merge
fi
merge=$(realpath "$merge")

mkdir -p "$work"
work=$(realpath "$work")
python3 bench/gen_badge.py --rows "$rows" --dir "$work"
cd "$work"

# The per-row scripts, with every value quoted for the shell.
python3 - "$rows" <<'EOF'
import csv, shlex, sys
rows = list(csv.reader(open("badge.csv", encoding="utf-8", newline="")))[1:]
ns = ("-N svg=http://www.w3.org/2000/svg -N inkscape=http://www.inkscape.org/namespaces/inkscape"
      " -N xlink=http://www.w3.org/1999/xlink")
def xmlstarlet(n, row):
    name, title, company, photo = (shlex.quote(v) for v in row)
    return ("xmlstarlet ed %s -u '//*[@inkscape:label=\"name\"]/svg:tspan' -v %s"
            " -u '//*[@inkscape:label=\"title\"]/svg:tspan' -v %s"
            " -u '//*[@inkscape:label=\"company\"]/svg:tspan' -v %s"
            " -u '//*[@inkscape:label=\"photo\"]/@xlink:href' -v %s badge.svg > out-x/%d.svg\n"
            % (ns, name, title, company, photo, n))
with open("xmlstarlet.sh", "w") as f:
    f.writelines(xmlstarlet(n, row) for n, row in enumerate(rows, 1))
with open("xmlstarlet-warmup.sh", "w") as f:
    f.writelines(xmlstarlet(n, row) for n, row in enumerate(rows[:100], 1))
with open("cat.sh", "w") as f:
    f.writelines("cat badge.svg > out-c/%d.svg\n" % n for n in range(1, len(rows) + 1))
EOF
head -n $((rows / 10 + 1)) badge.csv > tenth.csv

fresh() { rm -rf "$1" && mkdir "$1"; }

echo "== svgfill-merge, $rows rows into $(wc -c < badge.svg)-byte badges ($runs runs)"
hyperfine --runs "$runs" --warmup 1 --prepare 'rm -rf out && mkdir out' --export-json merge.json \
  "$merge --rows badge.csv --out out/{n}.svg badge.svg"

# All the bytes that svgfill-merge wrote, in row order, for the one cat.
python3 - "$rows" <<'EOF'
import sys
with open("all.svg", "wb") as out:
    for n in range(1, int(sys.argv[1]) + 1):
        with open("out/%d.svg" % n, "rb") as f:
            out.write(f.read())
EOF
echo "== one cat of the same $(wc -c < all.svg) bytes ($runs runs)"
hyperfine --runs "$runs" --warmup 1 --prepare 'rm -rf out-1 && mkdir out-1' --export-json one-cat.json \
  "sh -c 'cat all.svg > out-1/all.svg'"

echo "== cat per row (1 run)"
fresh out-c
hyperfine --runs 1 --prepare 'rm -rf out-c && mkdir out-c' --export-json cat.json "sh cat.sh"

echo "== xmlstarlet per row (1 run after 100 rows of warm-up)"
fresh out-x
sh xmlstarlet-warmup.sh
hyperfine --runs 1 --prepare 'rm -rf out-x && mkdir out-x' --export-json xmlstarlet.json "sh xmlstarlet.sh"
# Both did the job: the same name and photo in the first and the last row.
for n in 1 "$rows"; do
  for dir in out out-x; do
    printf '  %-14s ' "$dir/$n.svg"
    xmlstarlet sel -N svg=http://www.w3.org/2000/svg -N inkscape=http://www.inkscape.org/namespaces/inkscape \
      -N xlink=http://www.w3.org/1999/xlink -t -v '//*[@inkscape:label="name"]/svg:tspan' -o ' | ' \
      -v '//*[@inkscape:label="photo"]/@xlink:href' -n "$dir/$n.svg"
  done
done

echo "== peak memory of svgfill-merge"
fresh out
tenth=$( { /usr/bin/time -f %M "$merge" --rows tenth.csv --out 'out/{n}.svg' badge.svg; } 2>&1 )
fresh out
whole=$( { /usr/bin/time -f %M "$merge" --rows badge.csv --out 'out/{n}.svg' badge.svg; } 2>&1 )

python3 - "$rows" "$tenth" "$whole" <<'EOF'
import json, sys
rows, tenth, whole = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def mean(name):
    return json.load(open(name + ".json"))["results"][0]["mean"]
merge = mean("merge")
print("\n%-16s %10s %12s %10s" % ("", "seconds", "ms per row", "ratio"))
for label, name in (("svgfill-merge", "merge"), ("xmlstarlet", "xmlstarlet"),
                    ("cat per row", "cat"), ("one cat", "one-cat")):
    t = mean(name)
    print("%-16s %10.2f %12.3f %9.1fx" % (label, t, 1000 * t / rows, t / merge))
print("\nsvgfill-merge peak memory: %s KB for %d rows, %s KB for %d rows" % (tenth, rows // 10, whole, rows))
EOF
echo "results: $work/*.json"
