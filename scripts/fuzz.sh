#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs
# each for a bounded time from the committed seed corpus (fuzz/corpus/<target>).
#   scripts/fuzz.sh [SECONDS]     (default 60 per target)
# Settings: BUILD_DIR (default build/fuzz), JOBS (2: fuzzers run side by side),
# TARGETS (all three); BUILD_ONLY=1 builds and runs nothing.
# New inputs go to a scratch corpus in the build folder; a finding is saved
# there as crash-*/leak-*/timeout-*/oom-* and the script fails.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${BUILD_DIR:-build/fuzz}"
jobs="${JOBS:-2}"
targets=(${TARGETS:-dbf_reader_fuzzer csv_line_fuzzer package_check_fuzzer})
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKLADR_BUILD_FUZZERS=ON -DKLADR_BUILD_TESTS=OFF -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize" >/dev/null
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
if [[ ${BUILD_ONLY:-} == 1 ]]; then exit 0; fi

# One fuzzer a core at a time, each for the whole time; their reports in order.
fuzz_one() {
  local target="$1"
  local seeds="fuzz/corpus/${target%_fuzzer}"
  local work="$build/fuzz/work/$target"
  local findings="$build/fuzz/findings/$target"
  mkdir -p "$work" "$findings"
  # -timeout: one input taking longer counts as a hang; one allocation over
  # 256 MB, or a process over 2 GB, as an unbounded allocation.
  rm -f "$build/fuzz/$target.status"
  local result=0
  "$build/fuzz/$target" "$work" "$seeds" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 -artifact_prefix="$findings/" \
    >"$build/fuzz/$target.log" 2>&1 || result=$?
  echo "$result" >"$build/fuzz/$target.status"
}

for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  echo "== $target: ${seconds}s"
  fuzz_one "$target" &
done
wait

status=0
for target in "${targets[@]}"; do
  if [[ "$(cat "$build/fuzz/$target.status" 2>/dev/null)" != 0 ]]; then
    echo "$target found a fault (log: $build/fuzz/$target.log, inputs: $build/fuzz/findings/$target):"
    grep -E "ERROR|invariant|SUMMARY|Test unit written" "$build/fuzz/$target.log" | head -20 || true
    status=1
  fi
  echo "$target:"
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/fuzz/$target.log" || true
done
exit "$status"
