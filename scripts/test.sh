#!/usr/bin/env bash
# Every test (the README's test command and CI): builds the programs, the tests
# and the benchmarks into ./build and runs all CTest tests, then the C++ suite
# under the sanitizers and the fuzzers for a minute each (scripts/sanitize.sh,
# into build/sanitize and build/fuzz), then the package, run and faults tests
# under ThreadSanitizer (scripts/tsan.sh, into build/tsan).
# scripts/install-deps.sh --for-tests installs what they need.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh -DKLADR_BUILD_TESTS=ON -DKLADR_BUILD_BENCH=ON
ctest --test-dir build --output-on-failure -j2
./scripts/sanitize.sh
./scripts/tsan.sh
