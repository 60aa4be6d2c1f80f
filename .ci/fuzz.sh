#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz"), makes the fill targets' seeds (fuzz/seeds.py: the
# seeds in fuzz/corpus, drawings of Debian packages, documents of a small grammar), replays the
# committed seeds, then fuzzes: first the fill target, small documents in the pieces they choose,
# on every worker until it has run FILL_RUNS inputs; then the large-document fill target and the
# decoders side by side for a while. Fails on any crash, sanitizer report, timeout or leak, and
# when the fill target has not run FILL_RUNS inputs within FILL_SECONDS.
#   FILL_RUNS      executions of fill_fuzzer, over all its workers (default 100000)
#   FILL_SECONDS   the most time fill_fuzzer may take for them (default 300)
#   FILL_WORKERS   its processes (default 2)
#   FUZZ_SECONDS   how long fill_large_fuzzer and decode_fuzzer fuzz (default 60)
#   FUZZ_WORKERS   processes per each of those two (default 1)
# Findings are written to build/fuzz/findings/TARGET/; the corpora grow in
# build/fuzz/corpus-work/TARGET/ and are kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."

fill_runs=${FILL_RUNS:-100000}
fill_seconds=${FILL_SECONDS:-300}
fill_workers=${FILL_WORKERS:-2}
seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}

bash .ci/install-deps.sh
# The drawings that seed the fill targets.
packages=(inkscape-tutorials inkscape-open-symbols openclipart-svg)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
work=build/fuzz/corpus-work
findings=build/fuzz/findings
made=build/fuzz/seeds
declare -A options=(
  [fill_fuzzer]="-max_len=4608 -dict=fuzz/xml.dict"
  [fill_large_fuzzer]="-max_len=300000 -dict=fuzz/xml.dict"
  [decode_fuzzer]="-max_len=16384"
)
declare -A kept=([fill_fuzzer]=fuzz/corpus/fill_pieces [fill_large_fuzzer]=fuzz/corpus/fill
                 [decode_fuzzer]=fuzz/corpus/decode)
rm -rf "$made"
python3 fuzz/seeds.py "$made/fill_fuzzer" --max-size 4608 --header
python3 fuzz/seeds.py "$made/fill_large_fuzzer" --max-size 300000 --per-band 8 --made 40
mkdir -p "$made/decode_fuzzer"

# The committed seeds, each once.
for target in "${!kept[@]}"; do
  "$bin/$target" -runs=0 ${options[$target]} "${kept[$target]}" >/dev/null 2>&1 || {
    echo "$target: a seed fails"
    "$bin/$target" ${options[$target]} "${kept[$target]}"/* 2>&1 | tail -40
    exit 1
  }
done
echo "seeds replayed"

# Starts `target` fuzzing with the options after it, its log in $findings/$target$log.
start() {
  local target=$1 log=$2
  shift 2
  mkdir -p "$work/$target" "$findings/$target"
  "$bin/$target" ${options[$target]} "$@" -timeout=60 -rss_limit_mb=2560 -print_final_stats=1 \
    -artifact_prefix="$findings/$target/" "$work/$target" "$made/$target" "${kept[$target]}" \
    >"$findings/$target$log" 2>&1 &
  pids+=("$!:$target:$findings/$target$log")
}

# Waits for the started processes: adds their executions to executions[TARGET] and marks a
# target that failed in failed[TARGET].
finish() {
  local entry pid rest target log count
  for entry in "${pids[@]}"; do
    pid=${entry%%:*}
    rest=${entry#*:}
    target=${rest%%:*}
    log=${rest#*:}
    if ! wait "$pid"; then
      failed[$target]=1
      echo "$target: FAILED (log $log, inputs in $findings/$target/)"
      grep -E 'ERROR|SUMMARY|runtime error|check failed|Test unit written' "$log" | head -20
    fi
    # One process prints its total at the end; several (-fork) print running totals as "#N:".
    count=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$log" | tail -1 |
      grep -Eo '[0-9]+$' || grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)
    executions[$target]=$((${executions[$target]:-0} + ${count:-0}))
  done
  pids=()
}

declare -A executions=() failed=()
pids=()
# The fill target first, on every worker, until it has run its inputs.
started=$SECONDS
for ((w = 1; w <= fill_workers; w++)); do
  start fill_fuzzer ".$w.log" -runs=$(((fill_runs + fill_workers - 1) / fill_workers)) \
    -max_total_time="$fill_seconds"
done
finish
took=$((SECONDS - started))
if [ -z "${failed[fill_fuzzer]:-}" ] && [ "${executions[fill_fuzzer]}" -lt "$fill_runs" ]; then
  failed[fill_fuzzer]=1
  echo "fill_fuzzer: FAILED to run $fill_runs inputs in ${fill_seconds}s: ${executions[fill_fuzzer]}"
fi

# Then the others, side by side.
fork=()
[ "$workers" -gt 1 ] && fork=(-fork="$workers")
for target in fill_large_fuzzer decode_fuzzer; do
  start "$target" .log "${fork[@]}" -max_total_time="$seconds"
done
finish

[ -z "${failed[fill_fuzzer]:-}" ] &&
  echo "fill_fuzzer: clean, ${executions[fill_fuzzer]} executions in ${took}s on $fill_workers workers"
for target in fill_large_fuzzer decode_fuzzer; do
  [ -z "${failed[$target]:-}" ] && echo "$target: clean, ${executions[$target]} executions in ${seconds}s"
done
[ ${#failed[@]} -eq 0 ]
