#!/usr/bin/env bash
# Benchmark svgfill against xmlstarlet, xmllint, a pugixml program and cat.
# See bench/README.md.  Usage: bench/run.sh [options]; --help lists them.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/.." && pwd)

usage() {
    cat <<'EOF'
usage: bench/run.sh [options]

  --svgfill PATH  time this svgfill binary (default: build the release preset
                  and use build/release/svgfill)
  --peers-only    do not build or time svgfill; the pugixml program stands in
                  for it in the start-up and growth workloads
  --quick         small inputs and few runs (a smoke test, not for numbers)
  --size MB       size of the main drawing (default 50; quick: 10); the growth
                  workload uses 1/4, 1/2, 1 and 2 times this size
  --files N       number of small files for the start-up workload (default 500;
                  quick: 100)
  --runs N        hyperfine runs per command (default 10; quick: 3)
  --warmup N      hyperfine warm-up runs per command (default 2; quick: 1)
  --work DIR      work directory for inputs, builds and results
                  (default build/bench under the repository)
  -h, --help      this text
EOF
}

svgfill=""
peers_only=0
quick=0
size=""
files=""
runs=""
warmup=""
work="$root/build/bench"

while (($#)); do
    case "$1" in
        --svgfill) svgfill=${2:?--svgfill needs a path}; shift 2 ;;
        --svgfill=*) svgfill=${1#*=}; shift ;;
        --peers-only) peers_only=1; shift ;;
        --quick) quick=1; shift ;;
        --size) size=${2:?--size needs a number}; shift 2 ;;
        --files) files=${2:?--files needs a number}; shift 2 ;;
        --runs) runs=${2:?--runs needs a number}; shift 2 ;;
        --warmup) warmup=${2:?--warmup needs a number}; shift 2 ;;
        --work) work=${2:?--work needs a directory}; shift 2 ;;
        -h|--help) usage; exit 0 ;;
        *) echo "run.sh: unknown option: $1" >&2; usage >&2; exit 1 ;;
    esac
done

if ((quick)); then
    : "${size:=10}" "${files:=100}" "${runs:=3}" "${warmup:=1}"
else
    : "${size:=50}" "${files:=500}" "${runs:=10}" "${warmup:=2}"
fi
if [[ -n $svgfill && $peers_only == 1 ]]; then
    echo "run.sh: --svgfill and --peers-only exclude each other" >&2
    exit 1
fi

say() { printf '\n== %s\n' "$*"; }
die() { printf 'run.sh: %s\n' "$*" >&2; exit 1; }

# --- tools -------------------------------------------------------------------
apt_updated=0
install_pkg() {
    local pkg=$1
    [[ $(id -u) == 0 ]] || die "missing $pkg; install it with: apt-get install -y $pkg"
    if ((apt_updated == 0)); then
        apt-get update -qq >&2 || true
        apt_updated=1
    fi
    echo "run.sh: installing $pkg" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$pkg" >&2
}
need() { # need COMMAND PACKAGE
    if ! command -v "$1" >/dev/null 2>&1 && [[ ! -x $1 ]]; then
        install_pkg "$2"
    fi
    command -v "$1" >/dev/null 2>&1 || [[ -x $1 ]] || die "cannot find $1 (package $2)"
}
need python3 python3
need hyperfine hyperfine
need xmlstarlet xmlstarlet
need xmllint libxml2-utils
need /usr/bin/time time
need c++ g++
need xargs findutils
[[ -f /usr/include/pugixml.hpp ]] || install_pkg libpugixml-dev

mkdir -p "$work"
work=$(cd "$work" && pwd)
inputs=$work/inputs
bin=$work/bin
out=$work/out
results=$work/results
mkdir -p "$inputs" "$bin" "$out" "$results"

# --- inputs (deterministic; regenerated when the generator changes) ------------
gen=$here/gen_drawing.py
stamp=$(sha256sum "$gen" | cut -d' ' -f1)
if [[ ! -f $inputs/STAMP || $(cat "$inputs/STAMP") != "$stamp" ]]; then
    rm -rf "$inputs"
    mkdir -p "$inputs"
    echo "$stamp" >"$inputs/STAMP"
fi

calc() { awk "BEGIN { printf \"%.10g\", $1 }"; }
sizes=("$(calc "$size / 4")" "$(calc "$size / 2")" "$(calc "$size")" "$(calc "$size * 2")")

drawing_for() { printf '%s/drawing-%sMB.svg' "$inputs" "$1"; }

say "inputs in $inputs"
for s in "${sizes[@]}"; do
    f=$(drawing_for "$s")
    if [[ ! -s $f ]]; then
        echo "generating $s MB drawing"
        python3 "$gen" --size-mb "$s" -o "$f.tmp"
        mv "$f.tmp" "$f"
    fi
done
main=$(drawing_for "$(calc "$size")")
check=$inputs/check-1MB.svg
[[ -s $check ]] || python3 "$gen" --size-mb 1 -o "$check"
smalldir=$inputs/small-$files
if [[ ! -f $smalldir/DONE ]]; then
    echo "generating $files small files"
    rm -rf "$smalldir"
    python3 "$gen" --small-files "$files" --dir "$smalldir"
    touch "$smalldir/DONE"
fi
smalllist=$inputs/small-$files.list
find "$smalldir" -name '*.svg' -print0 | sort -z >"$smalllist"
small_bytes=$(find "$smalldir" -name '*.svg' -printf '%s\n' | awk '{ t += $1 } END { print t }')

# --- tools under test ----------------------------------------------------------
pugixml=$bin/pugixml_fill
if [[ ! -x $pugixml || $here/pugixml_fill.cpp -nt $pugixml ]]; then
    say "building the pugixml program"
    c++ -std=c++17 -O2 -o "$pugixml" "$here/pugixml_fill.cpp" -lpugixml
fi

if ((peers_only)); then
    subject=pugixml
    subject_bin=$pugixml
elif [[ -n $svgfill ]]; then
    [[ -x $svgfill ]] || die "not an executable: $svgfill"
    subject=svgfill
    subject_bin=$(cd "$(dirname "$svgfill")" && pwd)/$(basename "$svgfill")
else
    say "building svgfill (release preset)"
    command -v cmake >/dev/null 2>&1 || install_pkg cmake
    command -v ninja >/dev/null 2>&1 || install_pkg ninja-build
    # Only the svgfill target: the benchmark does not need the tests built.
    if ! (cd "$root" && cmake --preset release >&2 && cmake --build --preset release --target svgfill >&2); then
        die "svgfill does not build; rerun with --peers-only to time the peers alone"
    fi
    subject=svgfill
    subject_bin=$root/build/release/svgfill
    [[ -x $subject_bin ]] || die "the release build made no $subject_bin"
fi

inkscape_ns=http://www.inkscape.org/namespaces/inkscape
foo_xpath='//*[@inkscape:label="foo"]'

# Each tool as an argument vector with @INPUT@ standing for the input file.
names=()
declare -A cmd kind
add_tool() { # add_tool NAME KIND ARGS... ; KIND is rename, same or copy
    local name=$1
    names+=("$name")
    kind[$name]=$2
    shift 2
    cmd[$name]=$(printf '%q ' "$@")
}
((peers_only)) || add_tool svgfill rename "$subject_bin" @INPUT@
# -P keeps the whitespace of the document; without it xmlstarlet re-indents
# and so changes the text of xml:space="preserve" elements.
add_tool xmlstarlet rename xmlstarlet ed -P -N "inkscape=$inkscape_ns" -r "$foo_xpath" -v bar @INPUT@
add_tool xmllint same xmllint @INPUT@
add_tool pugixml rename "$pugixml" @INPUT@
add_tool cat copy cat @INPUT@

# The command line of a tool for input $2 (shell-quoted, for hyperfine -N).
cmdline() {
    local c=${cmd[$1]} q
    q=$(printf '%q' "$2")
    c=${c//@INPUT@/"$q"}
    printf '%s' "${c% }"
}
# Run a tool on input $2, output to $3.
run_tool() { eval "$(cmdline "$1" "$2")" >"$3"; }

# --- checks --------------------------------------------------------------------
say "checking that each tool does the job"
for name in "${names[@]}"; do
    case ${kind[$name]} in
        rename) mode=--rename ;;
        *) mode=--same ;;
    esac
    for input in "$check" "$main"; do
        o=$out/$name.xml
        run_tool "$name" "$input" "$o" || die "$name failed on $input"
        if [[ $input == "$main" ]]; then
            xmllint --noout "$o" || die "$name: output is not well-formed XML"
        fi
        python3 "$here/check_fill.py" "$mode" "$input" "$o" || die "$name does not do the job"
        rm -f "$o"
    done
done
say "checking $subject on the $files small files"
rm -rf "$out/small"
mkdir -p "$out/small"
while IFS= read -r -d '' f; do
    "$subject_bin" "$f" >"$out/small/$(basename "$f")" || die "$subject failed on $f"
done <"$smalllist"
(cd "$out/small" && find . -name '*.svg' -print0 | xargs -0 xmllint --noout) ||
    die "$subject: output on a small file is not well-formed XML"
rm -rf "$out/small"

# --- environment -----------------------------------------------------------------
{
    echo "date: $(date -u '+%Y-%m-%d %H:%M UTC')"
    echo "cpu: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//') ($(nproc) cores online)"
    echo "kernel: $(uname -sr)"
    echo "hyperfine: $(hyperfine --version)"
    echo "xmlstarlet: $(xmlstarlet --version | head -1)"
    echo "xmllint: libxml $(xmllint --version 2>&1 | sed -n 's/.*using libxml version //p' | head -1)"
    echo "pugixml: $(dpkg-query -W -f '${Version}' libpugixml-dev 2>/dev/null || echo unknown)"
    echo "c++: $(c++ --version | head -1)"
    if ((peers_only)); then
        echo "svgfill: not timed (--peers-only)"
    elif [[ -n $svgfill ]]; then
        echo "svgfill: the binary given with --svgfill"
    else
        echo "svgfill: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo 'no commit')$(git -C "$root" diff --quiet HEAD -- 2>/dev/null || echo ' (with local changes)')"
    fi
    echo "options: size=$size MB files=$files runs=$runs warmup=$warmup quick=$quick"
} >"$results/env.txt"

peak_rss() { # peak_rss NAME INPUT -> KiB
    local t=$out/time.txt
    eval "/usr/bin/time -f %M -o $(printf '%q' "$t") $(cmdline "$1" "$2")" >/dev/null
    tail -n1 "$t"
}

hf=(hyperfine -N --output=null --warmup "$warmup" --runs "$runs")

# --- workload 1: the main drawing ---------------------------------------------------
say "workload 1: one $size MB drawing ($(basename "$main"))"
main_bytes=$(stat -c %s "$main")
: >"$results/main.tsv"
hfargs=()
for name in "${names[@]}"; do
    printf '%s\t%s\t%s\n' "$name" "$main_bytes" "$(peak_rss "$name" "$main")" >>"$results/main.tsv"
    hfargs+=(-n "$name" "$(cmdline "$name" "$main")")
done
"${hf[@]}" --export-json "$results/main.json" "${hfargs[@]}"

# --- workload 2: start-up on many small files ------------------------------------------
say "workload 2: $files small files, one process each"
: >"$results/startup.tsv"
hfargs=()
for name in "$subject" cat; do
    printf '%s\t%s\t%s\n' "$name" "$files" "$small_bytes" >>"$results/startup.tsv"
    c=${cmd[$name]}
    c=${c% @INPUT@ }
    hfargs+=(-n "$name" "xargs -0 -n 1 -a $(printf '%q' "$smalllist") $c")
done
"${hf[@]}" --export-json "$results/startup.json" "${hfargs[@]}"

# --- workload 3: growth with input size -----------------------------------------------
say "workload 3: $subject on ${sizes[*]} MB"
: >"$results/growth.tsv"
hfargs=()
for s in "${sizes[@]}"; do
    f=$(drawing_for "$s")
    printf '%s\t%s\t%s\n' "$s MB" "$(stat -c %s "$f")" "$(peak_rss "$subject" "$f")" >>"$results/growth.tsv"
    hfargs+=(-n "$s MB" "$(cmdline "$subject" "$f")")
done
"${hf[@]}" --export-json "$results/growth.json" "${hfargs[@]}"

# --- report ---------------------------------------------------------------------------
say "results"
python3 "$here/report.py" --subject "$subject" "$results" | tee "$results/report.txt"
echo
echo "hyperfine JSON: $results/main.json $results/startup.json $results/growth.json"
echo "report: $results/report.txt (environment: $results/env.txt)"
