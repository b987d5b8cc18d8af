#!/usr/bin/env bash
# Configures and builds the programs into ./build (Release): kladr-pack and,
# where Qt 6 is installed, kladr-pack-gui. The tests and benchmarks are left
# out of a new build folder; scripts/test.sh turns the tests on
# (-DKLADR_BUILD_TESTS=ON), and a folder keeps what it was configured with.
#   scripts/build.sh [extra cmake arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
defaults=()
if ! grep -q '^KLADR_BUILD_TESTS:' build/CMakeCache.txt 2>/dev/null; then
  defaults=(-DKLADR_BUILD_TESTS=OFF -DKLADR_BUILD_BENCH=OFF)
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "${defaults[@]}" "$@"
cmake --build build -j"$(nproc)"
