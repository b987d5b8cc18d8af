#!/usr/bin/env bash
# Cross-builds the core, kladr-pack.exe and the core's unit tests for 64-bit
# Windows with MinGW-w64 (static runtime: the programs need no extra DLL).
#   scripts/windows/build.sh [build folder] [extra cmake arguments]
# Default folder: build-win. Targets: kladr-pack and the <area>_tests programs.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-win}"
shift || true
jobs="${JOBS:-$(nproc)}"

cmake -S "$repo" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF "$@"
targets=(kladr-pack)
for area in base kladr output package run cli windows; do
  if compgen -G "$repo/tests/$area/*.cpp" >/dev/null; then targets+=("${area}_tests"); fi
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
