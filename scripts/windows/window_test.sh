#!/usr/bin/env bash
# kladr-pack-gui.exe under Wine on a virtual X display, driven from the keyboard
# (tests/app_win32/keyboard/window_keyboard_test.cpp): cross-builds it
# (scripts/windows/build.sh, incremental), starts Wine in a fresh prefix with a
# virtual desktop on Xvfb and runs the keyboard test; then, at 120 dpi on a
# desktop of 1366 x 768, the checks of the window's size and labels.
#
#   scripts/windows/window_test.sh [WINDOWS_BUILD] [SCREENSHOT.png]
# WINDOWS_BUILD defaults to build/windows. With SCREENSHOT the window after the
# first run is stored there (docs/window-windows.png). Every Wine call is bounded
# by WINE_TIMEOUT seconds (default 600). Exit status 77 (a skip for CTest) when
# Wine, MinGW-w64 or Xvfb is missing.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
win_build="${1:-$repo/build/windows}"
mkdir -p "$win_build"
win_build="$(cd "$win_build" && pwd)"
screenshot="${2:-}"
wine=/usr/lib/wine/wine64
wine_timeout="${WINE_TIMEOUT:-600}"

if [[ ! -x $wine ]] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
   ! command -v xvfb-run >/dev/null; then
  echo "skipped: needs wine64 ($wine), g++-mingw-w64-x86-64 and xvfb"
  exit 77
fi

source "$repo/scripts/windows/wine_common.sh"

step "cross-building into $win_build"
if ! JOBS="${JOBS:-2}" "$repo/scripts/windows/build.sh" "$win_build" >"$win_build/window-build.log" 2>&1; then
  tail -40 "$win_build/window-build.log"
  echo "FAILED: the Windows build"
  exit 1
fi

make_wine_work_folder /tmp/kladr-window.XXXXXX

# Wine on a virtual X display; all its windows inside one virtual desktop that
# Wine draws itself (frames included), so that focus and pixels do not depend on
# a window manager.
cat >"$work/session.sh" <<SESSION
set -euo pipefail
# The Russian locale, as the operators have it: Wine then takes another dialog
# font, and the date field the Russian date format.
run_wine() { timeout --kill-after=10 "$wine_timeout" env LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$wine" "\$@"; }
run_wine wineboot --init >/dev/null 2>&1 || true
run_wine reg add 'HKCU\\Software\\Wine\\Explorer' /v Desktop /d Default /f >/dev/null
run_wine reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d 1024x768 /f >/dev/null
# The desktop's mode is taken when Wine starts: let this session end first.
timeout 60 /usr/lib/wine/wineserver -w || true
echo "== Wine ready"
cd "$work"
KLADR_WINDOW_TEST_DIR='$(windows_path "$work/test")' \
KLADR_WINDOW_SCREENSHOT='${screenshot:+$(windows_path "$work/window.bmp")}' \
WINEDEBUG=-all run_wine "$win_build/tests/app_win32_keyboard_test.exe"
# A laptop's screen of 1366 x 768 at 125 % (120 dpi): the window must fit it.
timeout 60 /usr/lib/wine/wineserver -w || true
run_wine reg add 'HKCU\\Control Panel\\Desktop' /v LogPixels /t REG_DWORD /d 120 /f >/dev/null
run_wine reg add 'HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts' \
  /v LogPixels /t REG_DWORD /d 120 /f >/dev/null
run_wine reg add 'HKCU\\Software\\Wine\\Explorer\\Desktops' /v Default /d 1366x768 /f >/dev/null
timeout 60 /usr/lib/wine/wineserver -w || true
echo "== 120 dpi on a 1366 x 768 screen"
KLADR_WINDOW_TEST_DIR='$(windows_path "$work/test")' KLADR_WINDOW_EXPECTED_DPI=120 \
WINEDEBUG=-all run_wine "$win_build/tests/app_win32_keyboard_test.exe" \
  --gtest_filter='WindowByKeyboard.TheWholeWindowFitsTheScreen:WindowByKeyboard.EveryLabelFitsItsText'
SESSION

step "starting Wine (new prefix in $WINEPREFIX) on Xvfb and driving the window"
status=0
xvfb-run -a -s "-screen 0 1600x1200x24 -nolisten tcp" bash "$work/session.sh" || status=$?
step "done (status $status)"

if [[ $status == 0 && -n $screenshot ]]; then
  python3 "$repo/tools/bmp_to_png.py" "$work/window.bmp" "$screenshot"
  echo "window picture: $screenshot"
fi
exit "$status"
