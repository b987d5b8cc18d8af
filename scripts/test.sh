#!/usr/bin/env bash
# Every test (the README's test command and CI): builds the programs, the tests
# and the benchmarks into ./build and runs all CTest tests, then the C++ suite
# under the sanitizers and the fuzzers for a minute each (scripts/sanitize.sh,
# into build/sanitize and build/fuzz), then the package, run and faults tests
# under ThreadSanitizer (scripts/tsan.sh, into build/tsan). The sanitizer builds
# are made at the lowest priority while the CTest tests run.
# scripts/install-deps.sh --for-tests installs what they need.
# Under CI (CI=true) a skipped test fails the run, and KLADR_REQUIRE_ALL_TESTS=ON
# (set by .ci/run) makes a tool that a test group needs a configure error.
#
#   scripts/test.sh --quick
# The developers' tier: the same build, then every CTest test that needs no
# Wine and no browser (all but the labels windows and browser), and no
# sanitizer, fuzzer or ThreadSanitizer run.
set -euo pipefail
cd "$(dirname "$0")/.."
quick=false
case "${1:-}" in
  "") ;;
  --quick) quick=true ;;
  *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
./scripts/build.sh -DKLADR_BUILD_TESTS=ON -DKLADR_BUILD_BENCH=ON \
  "-DKLADR_REQUIRE_ALL_TESTS=${KLADR_REQUIRE_ALL_TESTS:-OFF}"
if $quick; then
  exec ctest --test-dir build --output-on-failure -j2 -LE '^(windows|browser)$'
fi
# The sanitizer and fuzzer builds go on beside the tests at the lowest
# priority: they take only what the tests leave of the cores (the Wine steps
# use one), so the tests keep their pace and the runs below find them built.
nice -n 19 ionice -c 3 env BUILD_ONLY=1 bash -c './scripts/sanitize.sh && ./scripts/tsan.sh' \
  >build/sanitizer-builds.log 2>&1 &
sanitizer_builds=$!
ctest_status=0
ctest --test-dir build --output-on-failure -j2 | tee build/ctest-output.txt || ctest_status=$?
if ! wait "$sanitizer_builds"; then
  echo "test.sh: the sanitizer builds failed (build/sanitizer-builds.log):" >&2
  tail -40 build/sanitizer-builds.log >&2
  exit 1
fi
if [[ $ctest_status != 0 ]]; then exit "$ctest_status"; fi
if [[ "${CI:-}" == true ]] && grep -qE '\*\*\*Skipped|\(Skipped\)|Not Run' build/ctest-output.txt; then
  echo "test.sh: tests were skipped, which CI does not allow:" >&2
  grep -E '\*\*\*Skipped|\(Skipped\)|Not Run' build/ctest-output.txt >&2
  exit 1
fi
./scripts/sanitize.sh
./scripts/tsan.sh
