#!/usr/bin/env bash
# Every test (the README's test command and CI): builds into ./build and runs all
# CTest tests, then the C++ suite under the sanitizers and the fuzzers for a
# minute each (scripts/sanitize.sh, into build/sanitize and build/fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
ctest --test-dir build --output-on-failure -j2
./scripts/sanitize.sh
