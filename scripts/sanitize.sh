#!/usr/bin/env bash
# The C++ suite under AddressSanitizer and UndefinedBehaviorSanitizer (clang,
# its own build folder, no window and no benchmarks), then every fuzzer for a
# bounded time (scripts/fuzz.sh). Any finding fails the script.
# Settings: BUILD_DIR (default build/sanitize), FUZZ_BUILD_DIR (build/fuzz),
# FUZZ_SECONDS (60 per fuzzer; 0 leaves the fuzzers out), JOBS (all cores);
# BUILD_ONLY=1 builds both and runs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/sanitize}"
jobs="${JOBS:-$(nproc)}"
fuzz_seconds="${FUZZ_SECONDS:-60}"
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF -DKLADR_BUILD_TESTS=ON \
  "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize" >/dev/null
cmake --build "$build" -j"$jobs"
if [[ ${BUILD_ONLY:-} == 1 ]]; then
  if [[ "$fuzz_seconds" != 0 ]]; then BUILD_DIR="${FUZZ_BUILD_DIR:-build/fuzz}" JOBS="$jobs" scripts/fuzz.sh; fi
  exit 0
fi

# Leaks count as faults; a report stops the test that made it.
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The PHP, browser and Wine tests run no C++ of this build.
ctest --test-dir "$build" --output-on-failure -j"$jobs" -LE "php|browser|windows"

if [[ "$fuzz_seconds" != 0 ]]; then
  BUILD_DIR="${FUZZ_BUILD_DIR:-build/fuzz}" JOBS="$jobs" scripts/fuzz.sh "$fuzz_seconds"
fi
