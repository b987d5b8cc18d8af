#!/usr/bin/env bash
# The Windows installer as an operator gets it: scripts/package.sh writes the
# .deb, the zip and kladr-pack-<version>-windows-x64-setup.exe from the two
# builds; the installer runs silently (/S) in a fresh Wine prefix; the installed
# kladr-pack.exe shows its version and converts the sample release, from its
# folder and from a 7z; the Start-menu entries (the window, the command prompt
# in which kladr-pack runs by name, the Russian guide and the uninstaller, named
# in Russian) and the "Apps & features" entry with the publisher's name are
# there; README.txt is Russian first, with a byte order mark; the programs and
# the installer carry their version and icon; the installer shows no licence
# page and leaves PATH alone; the silent uninstall leaves nothing behind, and
# Wine's menu builder (disabled) writes nothing into the home folder. A second silent
# install into a folder of its own (/D=) and its uninstall do the same there.
#   tests/packaging/windows_installer_test.sh LINUX_BUILD WINDOWS_BUILD VERSION
# Exit status 77 (a skip for CTest) when Wine, MinGW-w64, makensis or 7z is missing.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
linux_build="$(cd "$1" && pwd)"
mkdir -p "$2"
win_build="$(cd "$2" && pwd)"
version="$3"
wine=/usr/lib/wine/wine64
wine_timeout="${WINE_TIMEOUT:-600}"
shortcut_name="Классификатор адресов - создание файлов с обновлением.lnk"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KLADR Pack'

if [[ ! -x $wine ]] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v makensis >/dev/null ||
   ! command -v 7z >/dev/null; then
  echo "skipped: needs wine64 ($wine), g++-mingw-w64-x86-64, nsis and p7zip-full (scripts/install-deps.sh --for-tests)"
  exit 77
fi

source "$repo/scripts/windows/wine_common.sh"
make_wine_work_folder /tmp/kladr-installer.XXXXXX

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Wine's menu builder would copy the Start menu into the home folder's desktop
# menus: it is disabled.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES,winemenubuilder.exe=d"
run_wine() {
  timeout --kill-after=10 "$wine_timeout" env LC_ALL=C.UTF-8 LANG=C.UTF-8 "$wine" "$@"
}
# An installer or uninstaller returns before its work is done (the uninstaller
# runs from a copy of itself): wait until every program of the prefix has ended.
wait_for_wine() { timeout 120 /usr/lib/wine/wineserver -w || fail "Wine programs still running"; }

step "cross-building into $win_build"
if ! JOBS="${JOBS:-2}" "$repo/scripts/windows/build.sh" "$win_build" >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  echo "FAILED: the Windows build"
  exit 1
fi

# Where the installer keeps its folder: HKLM\Software\<vendor>\KLADR Pack.
vendor="$(sed -n 's/^set(CPACK_PACKAGE_VENDOR "\(.*\)")$/\1/p' "$win_build/CPackConfig.cmake")"
install_key="HKLM\\Software\\$vendor\\KLADR Pack"

step "scripts/package.sh"
BUILD_DIR="$linux_build" DIST_DIR="$work/dist" WINDOWS_BUILD_DIR="$win_build" "$repo/scripts/package.sh"
setup="$work/dist/kladr-pack-$version-windows-x64-setup.exe"
for file in "$setup" "$work/dist/kladr-pack-$version-windows-x64.zip" \
            "$work/dist/kladr-pack_${version}_$(dpkg --print-architecture).deb"; do
  [[ -f $file ]] || { ls -la "$work/dist"; echo "FAILED: no $file"; exit 1; }
done

step "version resources and icons, read with the cross tools"
windres=x86_64-w64-mingw32-windres
for file in "$win_build/kladr-pack.exe" "$win_build/kladr-pack-gui.exe" "$setup"; do
  program="$(basename "$file")"
  if ! "$windres" -i "$file" -O rc >"$work/resources.rc" 2>"$work/windres.err"; then
    cat "$work/windres.err"
    fail "$program: windres cannot read its resources"
    continue
  fi
  for key in ProductName ProductVersion FileVersion FileDescription CompanyName; do
    grep -q "VALUE \"$key\", .\+" "$work/resources.rc" || fail "$program: no $key in its version resource"
  done
  grep -q "VALUE \"ProductVersion\", \"$version\"" "$work/resources.rc" || fail "$program: another product version"
  grep -q "VALUE \"CompanyName\", \"$vendor\"" "$work/resources.rc" || fail "$program: the company is not $vendor"
  grep -q "ICON" "$work/resources.rc" || fail "$program: no icon"
done
[[ $vendor != *.* && $vendor != *://* ]] || fail "the publisher is an address, not a name: $vendor"
# The installer's script as CPack fills it in: no licence page, no options page.
nsis_template="$win_build/packaging/nsis/NSIS.template.in"
if [[ ! -f $nsis_template ]]; then
  fail "no installer script $nsis_template"
elif grep -q "CPACK_NSIS_LICENSE_PAGE\|^ *Page custom InstallOptionsPage" "$nsis_template"; then
  fail "the installer still shows a licence page or the options page"
fi

step "README.txt: Russian first, with a byte order mark, covering --verify and --compare"
readme="$work/README.txt"
(cd "$work" && 7z e -y -bd "$work/dist/kladr-pack-$version-windows-x64.zip" README.txt guide-ru.txt >/dev/null) ||
  fail "the zip holds no README.txt or guide-ru.txt"
for text in "$readme" "$work/guide-ru.txt"; do
  [[ "$(head -c 3 "$text" | xxd -p)" == efbbbf ]] || fail "$(basename "$text") has no byte order mark"
done
head -c 200 "$readme" | grep -q "для Windows" || fail "README.txt does not start in Russian: $(head -c 80 "$readme")"
for option in --verify --compare --source "Командная строка KLADR Pack"; do
  grep -qF -- "$option" "$readme" || fail "README.txt does not cover $option"
done
grep -q "руководство оператора" "$work/guide-ru.txt" || fail "guide-ru.txt is not the Russian guide"

step "starting Wine (new prefix in $WINEPREFIX)"
run_wine wineboot --init >/dev/null 2>&1 || true
drive_c="$WINEPREFIX/drive_c"
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"

# Everything an install leaves, as paths below drive_c, and the uninstall key.
snapshot() {
  (cd "$drive_c" && find . -path ./windows -prune -o -path ./users -prune -o -print | sort)
}
snapshot >"$work/before"

# Installs silently (with extra options), checks the installed programs in
# $1 (a Unix path below drive_c), then uninstalls silently and checks that
# nothing is left.
install_and_uninstall() {
  local folder="$1"
  shift
  step "installing silently: setup.exe /S $*"
  run_wine "$setup" /S "$@" || fail "the installer ended with $?"
  wait_for_wine
  for file in kladr-pack.exe kladr-pack-gui.exe README.txt guide-ru.txt kladr-pack-console.cmd Uninstall.exe; do
    [[ -f $folder/$file ]] || fail "not installed: $folder/$file"
  done

  local shown
  shown="$(run_wine "$folder/kladr-pack.exe" --version | tr -d '\r')" || true
  [[ $shown == "kladr-pack $version" ]] || fail "installed kladr-pack.exe --version: $shown"

  rm -rf "$work/out" && mkdir "$work/out"
  local status=0
  run_wine "$folder/kladr-pack.exe" --source "$(windows_path "$repo/samples/release")" \
    --dest "$(windows_path "$work/out")" --moment "2024-05-07 09:05:03" >"$work/log" 2>&1 || status=$?
  [[ $status == 0 ]] || { tail -5 "$work/log"; fail "the installed kladr-pack.exe ended with $status on the sample"; }
  [[ -s $work/out/zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz ]] || fail "no package from the sample"
  # The release as it is published: its 7z archive.
  rm -rf "$work/out" && mkdir "$work/out"
  status=0
  run_wine "$folder/kladr-pack.exe" --source "$(windows_path "$work/BASE.7z")" \
    --dest "$(windows_path "$work/out")" --moment "2024-05-07 09:05:03" >"$work/log" 2>&1 || status=$?
  [[ $status == 0 ]] || { tail -5 "$work/log"; fail "the installed kladr-pack.exe ended with $status on BASE.7z"; }
  [[ -s $work/out/zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz ]] || fail "no package from BASE.7z"

  # The command runs by its name in the Start menu's command prompt (the
  # shortcut's script, given arguments, runs them there), and only there: the
  # installer leaves PATH alone.
  shown="$(cd "$work" && run_wine cmd /c call "$(windows_path "$folder/kladr-pack-console.cmd")" --version | tr -d '\r')" ||
    true
  [[ $shown == "kladr-pack $version" ]] || fail "kladr-pack by name in the command prompt entry: $shown"
  if (cd "$work" && run_wine cmd /c kladr-pack --version >/dev/null 2>&1); then
    fail "kladr-pack runs by name outside its command prompt"
  fi

  local entry
  for entry in "Командная строка KLADR Pack.lnk:kladr-pack-console.cmd" "Руководство оператора.lnk:guide-ru.txt" \
               "Удалить KLADR Pack.lnk:Uninstall.exe"; do
    python3 - "$start_menu/KLADR Pack/${entry%%:*}" "${entry#*:}" <<'PY' || fail "no Start-menu entry ${entry%%:*} starting ${entry#*:}"
import sys
try:
    data = open(sys.argv[1], "rb").read()
except OSError:
    sys.exit(1)
sys.exit(0 if sys.argv[2].encode("utf-16-le") in data or sys.argv[2].encode() in data else 1)
PY
  done
  [[ ! -e "$start_menu/KLADR Pack/Uninstall.lnk" ]] || fail "the uninstaller's entry is named in English"

  local shortcut="$start_menu/KLADR Pack/$shortcut_name"
  if [[ -f $shortcut ]]; then
    # The link names its target in UTF-16.
    python3 - "$shortcut" <<'PY' || fail "the shortcut does not start kladr-pack-gui.exe"
import sys
data = open(sys.argv[1], "rb").read()
sys.exit(0 if "kladr-pack-gui.exe".encode("utf-16-le") in data or b"kladr-pack-gui.exe" in data else 1)
PY
  else
    fail "no Start-menu shortcut: $shortcut"
    (cd "$start_menu" && find . | head -20)
  fi

  run_wine reg query "$uninstall_key" | tr -d '\r' >"$work/uninstall-key" || fail "no uninstall key"
  local field
  for field in "DisplayName	REG_SZ	KLADR Pack" "DisplayVersion	REG_SZ	$version" "Publisher	REG_SZ	$vendor" \
               "DisplayIcon	REG_SZ	" "UninstallString	REG_SZ	"; do
    grep -qF "$field" <(sed 's/^ *//; s/    /\t/g' "$work/uninstall-key") || fail "the uninstall key lacks $field"
  done
  grep -q 'DisplayIcon.*kladr-pack-gui.exe' "$work/uninstall-key" || fail "the uninstall key shows no icon"

  step "uninstalling silently"
  run_wine "$folder/Uninstall.exe" /S || fail "the uninstaller ended with $?"
  wait_for_wine
  snapshot >"$work/after"
  if ! diff "$work/before" "$work/after"; then fail "the uninstall left the files above"; fi
  local key
  for key in "$uninstall_key" "$install_key"; do
    if run_wine reg query "$key" >/dev/null 2>&1; then fail "the uninstall left the key $key"; fi
  done
}

(cd "$repo/samples/release" && 7z a -t7z -bd "$work/BASE.7z" ./*.DBF >/dev/null) || fail "7z could not pack the sample"
install_and_uninstall "$drive_c/Program Files/KLADR Pack"
# (/D= takes no quotes, and Wine would quote a path with a space.)
install_and_uninstall "$drive_c/КЛАДР-Пакет" '/D=C:\КЛАДР-Пакет'

step "no Wine menu entries in the home folder"
menus="$(find "$HOME/.local/share/applications/wine" "$HOME/.config/menus/applications-merged" \
  -type f -newer "$work/before" -name '*KLADR*' 2>/dev/null || true)"
[[ -z $menus ]] || fail "Wine's menu builder left entries in the home folder: $menus"

step "done"
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "kladr-pack-$version-windows-x64-setup.exe: $(stat -c %s "$setup") bytes; installs, runs, converts the sample and uninstalls cleanly"
