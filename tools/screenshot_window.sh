#!/usr/bin/env bash
# Takes docs/window.png: the window after a run on the sample release (samples/release,
# a green log) under the Russian locale (its date format), shown on a virtual X display
# (Xvfb), as the README shows it.
#   tools/screenshot_window.sh              # builds into ./build when needed
#   BUILD_DIR=/tmp/mybuild tools/screenshot_window.sh
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${BUILD_DIR:-build}
MOMENT=${MOMENT:-"2024-05-17 09:05:00"}
OUTPUT=${OUTPUT:-docs/window.png}

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" --target kladr-pack-gui-screenshot -j2

# A fixed, readable destination path: it shows in the picture.
dest=${TMPDIR:-/tmp}/kladr-pack-updates
rm -rf "$dest"
mkdir -p "$dest"
trap 'rm -rf "$dest"' EXIT
mkdir -p "$(dirname "$OUTPUT")"

xvfb-run -a -s "-screen 0 1024x768x24" \
  env QT_QPA_PLATFORM=xcb LC_ALL=ru_RU.UTF-8 \
  "$BUILD_DIR/tools/kladr-pack-gui-screenshot" \
  --source samples/release --dest "$dest" --moment "$MOMENT" --output "$OUTPUT"
