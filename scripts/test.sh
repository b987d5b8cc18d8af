#!/usr/bin/env bash
# Every test (the README's test command and CI): builds the programs, the tests
# and the benchmarks into ./build and runs all CTest tests, then the C++ suite
# under the sanitizers and the fuzzers for a minute each (scripts/sanitize.sh,
# into build/sanitize and build/fuzz), then the package, run and faults tests
# under ThreadSanitizer (scripts/tsan.sh, into build/tsan).
# scripts/install-deps.sh --for-tests installs what they need.
# Under CI (CI=true) a skipped test fails the run, and KLADR_REQUIRE_ALL_TESTS=ON
# (set by .ci/run) makes a tool that a test group needs a configure error.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DKLADR_BUILD_TESTS=ON -DKLADR_BUILD_BENCH=ON \
  "-DKLADR_REQUIRE_ALL_TESTS=${KLADR_REQUIRE_ALL_TESTS:-OFF}"
ctest --test-dir build --output-on-failure -j2 | tee build/ctest-output.txt
if [[ "${CI:-}" == true ]] && grep -qE '\*\*\*Skipped|\(Skipped\)|Not Run' build/ctest-output.txt; then
  echo "test.sh: tests were skipped, which CI does not allow:" >&2
  grep -E '\*\*\*Skipped|\(Skipped\)|Not Run' build/ctest-output.txt >&2
  exit 1
fi
./scripts/sanitize.sh
./scripts/tsan.sh
