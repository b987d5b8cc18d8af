#!/usr/bin/env bash
# Cross-builds the core, kladr-pack.exe, the window kladr-pack-gui.exe and the
# unit tests for 64-bit Windows with MinGW-w64 (static runtime: the programs
# need no extra DLL).
#   scripts/windows/build.sh [build folder] [extra cmake arguments]
# Default folder: build-win. Targets: kladr-pack, kladr-pack-gui, the <area>_tests
# programs and the window's keyboard test.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-win}"
shift || true
jobs="${JOBS:-$(nproc)}"

cmake -S "$repo" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF "$@"
targets=(kladr-pack kladr-pack-gui app_win32_keyboard_test)
for area in base kladr output package run cli windows app_win32; do
  if compgen -G "$repo/tests/$area/*.cpp" >/dev/null; then targets+=("${area}_tests"); fi
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
