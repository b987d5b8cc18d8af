#!/usr/bin/env bash
# Cross-builds the core, kladr-pack.exe, the window kladr-pack-gui.exe and the
# unit tests for 64-bit Windows with MinGW-w64 (static runtime: the programs
# need no extra DLL), with libarchive for release archives (7z, zip, rar).
#   scripts/windows/build.sh [build folder] [extra cmake arguments]
# Default folder: build-win. Targets: kladr-pack, kladr-pack-gui, the <area>_tests
# programs and the window's keyboard test. libarchive is cross-built from Debian's
# sources once per build folder, into <build folder>/libarchive-mingw
# (scripts/windows/libarchive.sh); KLADR_WINDOWS_LIBARCHIVE=PREFIX takes it from
# elsewhere (built there by the same script when missing).
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$repo/build-win}"
shift || true
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${JOBS:-$(nproc)}"

libarchive="${KLADR_WINDOWS_LIBARCHIVE:-$build/libarchive-mingw}"
JOBS="$jobs" "$repo/scripts/windows/libarchive.sh" "$libarchive"

cmake -S "$repo" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$repo/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DKLADR_BUILD_GUI=OFF -DKLADR_BUILD_BENCH=OFF \
  -DKLADR_WINDOWS_LIBARCHIVE="$libarchive" "$@"
targets=(kladr-pack kladr-pack-gui app_win32_keyboard_test)
for area in base kladr output package run cli ui windows app_win32; do
  if compgen -G "$repo/tests/$area/*.cpp" >/dev/null; then targets+=("${area}_tests"); fi
done
cmake --build "$build" -j"$jobs" --target "${targets[@]}"
