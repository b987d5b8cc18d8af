#!/usr/bin/env bash
# The tests of the code that runs on two threads (the package with its
# compressing thread, the run, the faults) under ThreadSanitizer: clang, its own
# build folder, only those three test programs. Any report fails the script.
# Settings: BUILD_DIR (default build/tsan), JOBS (all cores); BUILD_ONLY=1
# builds and runs nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build/tsan}"
jobs="${JOBS:-$(nproc)}"
sanitize="-fsanitize=thread -fno-omit-frame-pointer"
programs=(package_tests run_tests faults_tests)

CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF -DKLADR_BUILD_TESTS=ON \
  "-DCMAKE_C_FLAGS=$sanitize" "-DCMAKE_CXX_FLAGS=$sanitize" >/dev/null
cmake --build "$build" -j"$jobs" --target "${programs[@]}"
if [[ ${BUILD_ONLY:-} == 1 ]]; then exit 0; fi

# A report ends the program with a failure at once. The programs run whole
# (not test by test through CTest): one start each under the sanitizer.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
for program in "${programs[@]}"; do
  echo "== $program under ThreadSanitizer"
  "$build/tests/$program" --gtest_brief=1 --gtest_death_test_style=threadsafe
done
