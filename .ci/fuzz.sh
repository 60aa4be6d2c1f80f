#!/usr/bin/env bash
# Builds the fuzz targets (preset "fuzz"), replays their seeds, then fuzzes each target for a
# while, all targets at once. Fails on any crash, sanitizer report, timeout or leak.
#   FUZZ_SECONDS   how long each target fuzzes (default 60)
#   FUZZ_WORKERS   processes per target (default 1)
# Findings are written to build/fuzz/findings/TARGET/; the corpora grow in
# build/fuzz/corpus-work/TARGET/ and are kept between runs.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
workers=${FUZZ_WORKERS:-1}

if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-*.a >/dev/null 2>&1; then
  echo "installing: libclang-rt-dev"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libclang-rt-dev >/dev/null
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

bin=build/fuzz/fuzz
work=build/fuzz/corpus-work
findings=build/fuzz/findings
declare -A options=(
  [fill_fuzzer]="-max_len=300000 -dict=fuzz/xml.dict"
  [decode_fuzzer]="-max_len=16384"
)
declare -A seeds=([fill_fuzzer]=fuzz/corpus/fill [decode_fuzzer]=fuzz/corpus/decode)

# The seeds, each once.
for target in "${!seeds[@]}"; do
  "$bin/$target" -runs=0 ${options[$target]} "${seeds[$target]}" >/dev/null 2>&1 || {
    echo "$target: a seed fails"
    "$bin/$target" ${options[$target]} "${seeds[$target]}"/* 2>&1 | tail -40
    exit 1
  }
done
echo "seeds replayed"

# Then fuzzing, the targets side by side.
pids=()
for target in "${!seeds[@]}"; do
  mkdir -p "$work/$target" "$findings/$target"
  fork=()
  [ "$workers" -gt 1 ] && fork=(-fork="$workers")
  "$bin/$target" ${options[$target]} "${fork[@]}" -max_total_time="$seconds" -timeout=60 \
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$findings/$target/" \
    "$work/$target" "${seeds[$target]}" >"$findings/$target.log" 2>&1 &
  pids+=("$!:$target")
done
failed=0
for entry in "${pids[@]}"; do
  pid=${entry%%:*}
  target=${entry#*:}
  if wait "$pid"; then
    # One process prints its total at the end; several print running totals as "#N:".
    execs=$(grep -Eo 'stat::number_of_executed_units: [0-9]+' "$findings/$target.log" |
      tail -1 | grep -Eo '[0-9]+$' || grep -Eo '^#[0-9]+' "$findings/$target.log" | tail -1 |
      tr -d '#' || true)
    echo "$target: clean, ${execs:-?} executions in ${seconds}s"
  else
    failed=1
    echo "$target: FAILED (log $findings/$target.log, inputs in $findings/$target/)"
    grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$findings/$target.log" | head -20
  fi
done
exit "$failed"
