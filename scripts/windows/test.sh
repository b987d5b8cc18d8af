#!/usr/bin/env bash
# The Windows build, tested under Wine:
#   1. cross-builds the core, kladr-pack.exe, kladr-pack-gui.exe and the unit tests
#      (scripts/windows/build.sh, incremental after the first time); checks that the programs
#      need no DLL beyond Windows' own;
#   2. runs the unit tests under Wine, the platform tests once more under a Cyrillic code page;
#   3. converts the sample release, and a generated release in folders with Cyrillic names,
#      from its folder, from its 7z and zip archives and from a folder holding only the 7z, with kladr-pack.exe and with the
#      Linux kladr-pack for the same moment, and compares the packages entry for entry and
#      the printed logs line for line; a damaged archive stops the run with exit status 1;
#      a full drive (a small file system mapped as E:) stops the run with a Russian reason;
#   4. checks that the Windows log follows the user's regional date and time formats, and
#      that the execution time is a duration whatever they are;
#   5. runs kladr-pack.exe in cmd with code page 866 on a terminal (tmux) and reads its screen.
#
#   scripts/windows/test.sh [LINUX_BUILD [WINDOWS_BUILD]]
# LINUX_BUILD holds the Linux kladr-pack (default: build); WINDOWS_BUILD defaults to
# LINUX_BUILD/windows. Every Wine call is bounded by WINE_TIMEOUT seconds (default 900).
# Exit status 77 (a skip for CTest) when Wine or MinGW-w64 is missing.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
linux_build="$(cd "${1:-$repo/build}" && pwd)"
win_build="${2:-$linux_build/windows}"
wine=/usr/lib/wine/wine64
wine_timeout="${WINE_TIMEOUT:-900}"
moment="2010-05-17 09:05:00"
package="zelvo-zkladr.update.2010-05-17-09-05-00.tar.gz"

if [[ ! -x $wine ]] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null || ! command -v 7z >/dev/null; then
  echo "skipped: needs wine64 ($wine), g++-mingw-w64-x86-64 and 7z (p7zip-full)"
  exit 77
fi
if [[ ! -x $linux_build/kladr-pack ]]; then
  echo "no Linux kladr-pack in $linux_build: build it first (scripts/build.sh)"
  exit 1
fi

source "$repo/scripts/windows/wine_common.sh"
make_wine_work_folder /tmp/kladr-wine.XXXXXX

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Runs a Windows program with Wine. The Unix locale is UTF-8, so Wine hands the
# program its arguments as the right UTF-16 text; its Windows locale follows the
# language: C gives English with the ANSI code page 1252, which has no Cyrillic.
locale_for_wine=C.UTF-8
run_wine() {
  timeout --kill-after=10 "$wine_timeout" env LC_ALL="$locale_for_wine" LANG="$locale_for_wine" "$wine" "$@"
}

# The user's regional formats in the Wine prefix (Control Panel > Region).
set_user_formats() {
  run_wine reg add 'HKCU\Control Panel\International' /v sShortDate /d "$1" /f >/dev/null
  run_wine reg add 'HKCU\Control Panel\International' /v sTimeFormat /d "$2" /f >/dev/null
}

step "cross-building into $win_build"
if ! JOBS="${JOBS:-2}" "$repo/scripts/windows/build.sh" "$win_build" >"$work/build.log" 2>&1; then
  tail -40 "$work/build.log"
  echo "FAILED: the Windows build"
  exit 1
fi
for f in "$win_build/kladr-pack.exe" "$win_build/kladr-pack-gui.exe" "$win_build"/tests/*_tests.exe; do
  dlls="$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')"
  for dll in $dlls; do
    case "$dll" in
      kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
      # The window: drawing, common controls, COM (folder picker, picture decoder).
      gdi32.dll | comctl32.dll | ole32.dll) ;;
      *) fail "$(basename "$f") needs $dll, which a bare Windows does not have" ;;
    esac
  done
done

step "starting Wine (new prefix in $WINEPREFIX)"
run_wine wineboot --init >/dev/null 2>&1 || true

step "unit tests under Wine"
for exe in "$win_build"/tests/*_tests.exe; do
  name="$(basename "$exe" .exe)"
  if (cd "$repo" && KLADR_TEST_ANSI_CODE_PAGE=1252 run_wine "$exe" --gtest_brief=1) >"$work/$name.log" 2>&1; then
    echo "$name: $(grep -E '^\[  (PASSED|SKIPPED) \]' "$work/$name.log" | tr '\n' ' ')"
  else
    cat "$work/$name.log"
    fail "$name under Wine"
  fi
done

# Converts one release with both programs into their own folders and compares.
#   compare_runs LABEL SOURCE WINDOWS_SOURCE_TEXT LINUX_DEST WINDOWS_DEST WINDOWS_DEST_TEXT
compare_runs() {
  local label="$1" source="$2" windows_source_text="$3" linux_dest="$4" windows_dest="$5"
  local windows_dest_text="$6"
  local linux_status=0 windows_status=0
  mkdir -p "$linux_dest" "$windows_dest"
  LC_ALL=C timeout 300 "$linux_build/kladr-pack" --source "$source" --dest "$linux_dest" --moment "$moment" \
    >"$work/$label.linux.out" 2>&1 || linux_status=$?
  (cd "$work" && run_wine "$win_build/kladr-pack.exe" --source "$windows_source_text" \
    --dest "$windows_dest_text" --moment "$moment") >"$work/$label.windows.out" 2>&1 || windows_status=$?
  if [[ $linux_status != "$windows_status" ]]; then
    cat "$work/$label.windows.out"
    fail "$label: kladr-pack.exe ended with $windows_status, the Linux kladr-pack with $linux_status"
    return
  fi
  if [[ ! -f $windows_dest/$package ]]; then
    ls -la "$windows_dest"
    fail "$label: no $package from kladr-pack.exe"
    return
  fi
  echo "$label: both ended with status $linux_status"
  python3 "$repo/tools/compare_packages.py" "$linux_dest/$package" "$windows_dest/$package" ||
    fail "$label: the packages differ"
  # The outcome line names the package by each system's own path: both must
  # have it, ending in the package's name; the rest must be the same.
  local outcome='^kladr-pack: package complete'
  if ! diff <(grep -v -e '^Время выполнения: ' -e "$outcome" "$work/$label.linux.out") \
            <(grep -v -e '^Время выполнения: ' -e "$outcome" "$work/$label.windows.out"); then
    fail "$label: the printed logs differ (above)"
  fi
  grep -q "$outcome.*$package" "$work/$label.linux.out" ||
    fail "$label: the Linux kladr-pack printed no outcome line naming $package"
  grep -q "$outcome.*$package" "$work/$label.windows.out" ||
    fail "$label: kladr-pack.exe printed no outcome line naming $package"
}

# Short date and long time as the Linux reference writes them where no locale is
# chosen (LC_ALL=C): the Russian form of the interface.
# (Wine resets these settings whenever its locale changes, so they are set here.)
set_user_formats "dd.MM.yyyy" "HH:mm:ss"

step "the sample release, the destination typed with a trailing backslash"
compare_runs sample "$repo/samples/release" "$(windows_path "$repo/samples/release")" \
  "$work/linux-sample" "$work/windows-sample" "$(windows_path "$work/windows-sample")\\"

step "standard output thrown away (> NUL): the outcome line still on standard error"
# NUL is a character device, as a console is; only a console is a terminal, on
# which the outcome line would stand among the log's own lines.
mkdir -p "$work/discard"
printf '%s\r\n' '@echo off' \
  "\"$(windows_path "$win_build/kladr-pack.exe")\" --source \"$(windows_path "$repo/samples/release")\" --dest \"%~1\" --moment 2010-05-17T09:05:00 >NUL" \
  'exit /b %errorlevel%' >"$work/discard.bat"
status=0
(cd "$work" && run_wine cmd /c "$(windows_path "$work/discard.bat")" "$(windows_path "$work/discard")") \
  >"$work/discard.out" 2>"$work/discard.err" || status=$?
if [[ $status != 0 || ! -f $work/discard/$package ]]; then
  cat "$work/discard.out" "$work/discard.err"
  fail "> NUL: the conversion ended with $status"
fi
grep -qxF "kladr-pack: package complete: $(windows_path "$work/discard")\\$package" <(tr -d '\r' <"$work/discard.err") ||
  fail "> NUL: no outcome line naming the package on standard error: $(head -3 "$work/discard.err")"
[[ ! -s $work/discard.out ]] || fail "> NUL: the log reached standard output: $(head -3 "$work/discard.out")"

step "a generated release in folders with Cyrillic names, the source typed with a trailing backslash"
fixture="$work/Исходные данные КЛАДР"
python3 "$repo/tools/make_release.py" --out "$fixture" --scale 0.0005 --seed 7 >/dev/null
compare_runs cyrillic "$fixture" "$(windows_path "$fixture")\\" \
  "$work/Пакеты Linux" "$work/Пакеты обновления" "$(windows_path "$work/Пакеты обновления")"

step "the generated release from its archives (7z, zip) in a folder with a Cyrillic name"
archives="$work/Архивы КЛАДР"
mkdir -p "$archives/КЛАДР 2010-05"
cp "$fixture"/*.DBF "$archives/КЛАДР 2010-05/"
# The 7z: the tables in one folder, named in Cyrillic (UTF-16 in the archive, so
# 7z must read the names as UTF-8); the zip: the tables at its top.
(cd "$archives" && LC_ALL=C.UTF-8 7z a -t7z -bd BASE.7z "КЛАДР 2010-05" >/dev/null &&
  cd "КЛАДР 2010-05" && 7z a -tzip -bd ../BASE.zip ./*.DBF >/dev/null)
rm -r "$archives/КЛАДР 2010-05"
for kind in 7z zip; do
  compare_runs "$kind" "$archives/BASE.$kind" "$(windows_path "$archives/BASE.$kind")" \
    "$work/linux-$kind" "$work/Пакеты из $kind" "$(windows_path "$work/Пакеты из $kind")"
  # The same release as from its folder above.
  python3 "$repo/tools/compare_packages.py" "$work/Пакеты обновления/$package" "$work/Пакеты из $kind/$package" ||
    fail "$kind: kladr-pack.exe made another package from the archive than from the folder"
done

step "a folder holding only the release's BASE.7z: converted from that archive"
only_archive="$archives/Только архив"
mkdir -p "$only_archive"
cp "$archives/BASE.7z" "$only_archive/"
compare_runs only-archive "$only_archive" "$(windows_path "$only_archive")" \
  "$work/linux-only-archive" "$work/Пакеты из папки с архивом" "$(windows_path "$work/Пакеты из папки с архивом")"
# (Its log.txt starts with that line, so the package is compared with the
# Linux one's, not with the package from the folder.)
grep -qF "они берутся из архива BASE.7z" "$work/only-archive.windows.out" ||
  fail "a folder holding only BASE.7z: the log does not say the tables come from the archive"

step "damaged archives: a clear error, exit status 1, nothing left behind"
# Cut short (as by a broken download), and a byte of the packed data flipped
# (found only while unpacking, when tables are already in the temporary folder).
head -c "$(($(stat -c %s "$archives/BASE.7z") * 2 / 3))" "$archives/BASE.7z" >"$archives/Обрезанный.7z"
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[len(d) // 3] ^= 0xFF; open(sys.argv[2], "wb").write(d)' \
  "$archives/BASE.7z" "$archives/Испорченный.7z"
for name in Обрезанный.7z Испорченный.7z; do
  dest="$work/damaged-$name"
  mkdir -p "$dest"
  status=0
  (cd "$work" && run_wine "$win_build/kladr-pack.exe" --source "$(windows_path "$archives/$name")" \
    --dest "$(windows_path "$dest")" --moment "$moment") >"$work/damaged.out" 2>&1 || status=$?
  if [[ $status != 1 ]] || ! grep -q "^Ошибка: архив $name повреждён или не читается: ." "$work/damaged.out"; then
    cat "$work/damaged.out"
    fail "$name ended with status $status (expected 1) or without the error line naming it"
  fi
  [[ -z "$(ls -A "$dest")" ]] || fail "$name left files in the destination: $(ls -A "$dest")"
  leftovers="$(find "$WINEPREFIX/drive_c" -name 'kladr-release*' 2>/dev/null)"
  [[ -z $leftovers ]] || fail "$name left its temporary folder: $leftovers"
  echo "$name: status $status, $(grep -m1 '^Ошибка: ' "$work/damaged.out")"
done

step "source, destination and package paths of more than 260 characters"
for exe in kladr-pack.exe kladr-pack-gui.exe; do
  grep -q "<longPathAware[^>]*>true</longPathAware>" "$win_build/$exe" ||
    fail "$exe carries no manifest that asks for long paths"
done
deep="$work"
while ((${#deep} < 300)); do deep="$deep/a folder name long enough to pass the old limit"; done
mkdir -p "$deep/source" "$deep/dest"
cp "$repo"/samples/release/*.DBF "$deep/source/"
status=0
(cd "$work" && run_wine "$win_build/kladr-pack.exe" --source "$(windows_path "$deep/source")" \
  --dest "$(windows_path "$deep/dest")" --moment "$moment") >"$work/long.out" 2>&1 || status=$?
if [[ $status != 0 || ! -f $deep/dest/$package ]]; then
  tail -5 "$work/long.out"
  fail "a conversion between folders of ${#deep}+ characters ended with $status"
else
  (cd "$work" && run_wine "$win_build/kladr-pack.exe" --verify "$(windows_path "$deep/dest/$package")") \
    >"$work/long-verify.out" 2>&1 || fail "--verify of a package at a long path: $(head -3 "$work/long-verify.out")"
  echo "paths of $(( ${#deep} + 1 + ${#package} + 5 )) characters: converted and verified"
fi

# ---- A full drive ------------------------------------------------------------
# The prefix's drive E: on a file system of 64 KiB with all but 8 KiB taken: the
# package's writing fails midway. The run must say so in Russian, naming the
# package (not its temporary name) and the drive, end with exit status 1 and
# leave nothing in the destination. Mounting needs a mount namespace of one's
# own (unshare: an unprivileged user namespace), where Wine's server for the
# prefix then runs; the one outside is let end first. Without namespaces the step
# is skipped: the platform tests above check the message on Wine's full device.
step "a full drive: the reason in Russian, the package named, nothing left behind"
if unshare --user --map-root-user --mount true 2>/dev/null; then
  full="$work/full-drive"
  mkdir -p "$full"
  timeout 60 /usr/lib/wine/wineserver -w || true
  cat >"$work/full.sh" <<FULL
set -u
mount -t tmpfs -o size=64k tmpfs '$full' || exit 90
mkdir '$full/Пакеты'
cat /dev/zero >'$full/filler' 2>/dev/null
truncate -s -8K '$full/filler'
ln -sfn '$full' "\$WINEPREFIX/dosdevices/e:"
status=0
timeout --kill-after=10 '$wine_timeout' env LC_ALL=C.UTF-8 LANG=C.UTF-8 '$wine' '$win_build/kladr-pack.exe' \
  --source '$(windows_path "$repo/samples/release")' --dest 'E:\Пакеты' --moment '$moment' >'$work/full.out' 2>&1 ||
  status=\$?
ls -A '$full/Пакеты' >'$work/full.left'
timeout 30 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
rm -f "\$WINEPREFIX/dosdevices/e:"
exit \$status
FULL
  status=0
  (cd "$work" && unshare --user --map-root-user --mount bash "$work/full.sh") || status=$?
  reason="Ошибка: не удалось записать файл \"E:\\Пакеты\\$package\": на диске E: не хватает места"
  if [[ $status != 1 ]] || ! grep -qxF "$reason" "$work/full.out"; then
    tail -3 "$work/full.out"
    fail "a full drive: exit status $status (1 expected), or no line: $reason"
  fi
  [[ ! -s $work/full.left ]] || fail "a full drive: left in the destination: $(cat "$work/full.left")"
  echo "a full drive: status $status, $(grep -m1 '^Ошибка: ' "$work/full.out")"
else
  echo "skipped: no user namespace to mount a small drive in (unshare)"
fi

step "the user's regional formats in the log and the wizard; the execution time stays a duration"
set_user_formats "dd.MM.yyyy" "h.mm.ss tt"
mkdir -p "$work/formats"
status=0
(cd "$work" && run_wine "$win_build/kladr-pack.exe" --source "$(windows_path "$repo/samples/release")" \
  --dest "$(windows_path "$work/formats")" --moment "$moment") >"$work/formats.out" 2>&1 || status=$?
grep -q "дата обновления: 17.05.2010 9.05.00 AM GMT (timestamp: 1274087100)" "$work/formats.out" ||
  fail "the log's date does not follow the user's formats (status $status): $(head -1 "$work/formats.out")"
grep -qE "^Время выполнения: [0-9]+:[0-9]{2}:[0-9]{2}$" "$work/formats.out" ||
  fail "the execution time is not hours:minutes:seconds: $(tail -2 "$work/formats.out")"
python3 - "$work/formats/$package" <<'EOF' || fail "the wizard's update date does not use the user's time separator"
import sys, tarfile
with tarfile.open(sys.argv[1], "r:gz") as tar:
    texts = [tar.extractfile(m).read() for m in tar.getmembers() if m.isfile() and "/source/" not in m.name]
sys.exit(0 if any(b"2010-05-17 09.05.00 GMT" in t for t in texts) else 1)
EOF

# Wine takes its Windows locale, and so the ANSI code page, from the Unix locale,
# which must also have UTF-8 file names: ru_RU.UTF-8, compiled here if the system lacks it.
step "the platform tests under the Russian ANSI code page 1251"
if [[ -x $win_build/tests/base_tests.exe ]]; then
  if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    mkdir -p "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" >/dev/null 2>&1 ||
      fail "could not compile the ru_RU.UTF-8 locale (Debian package locales)"
    export LOCPATH="$work/locale"
  fi
  if (cd "$repo" && KLADR_TEST_ANSI_CODE_PAGE=1251 locale_for_wine=ru_RU.UTF-8 \
        run_wine "$win_build/tests/base_tests.exe" --gtest_brief=1) >"$work/base_ru.log" 2>&1; then
    echo "base_tests (code page 1251): $(grep -E '^\[  PASSED  \]' "$work/base_ru.log" | head -1)"
  else
    cat "$work/base_ru.log"
    fail "base_tests under the Russian code page"
  fi
fi

# ---- The console: kladr-pack.exe in cmd on a terminal, code page 866 ---------
# A conversion of the sample release and a --verify of its package, in cmd with
# tmux as the terminal: what its screen shows at the end must be what the same
# commands write redirected to a file, lines wrapped at the terminal's width:
# readable Russian, no U+FFFD, no leftover of the progress line, which must
# have been shown.
step "the log in cmd on a terminal with code page 866"
if command -v tmux >/dev/null; then
  columns=80
  # cmd's last line: the screen is read once it shows there (the comparison
  # ends at the last status line, before it).
  end_marker="kladr-console-end"
  console="$work/console"
  mkdir -p "$console/redirect" "$console/terminal"
  exe="\"$(windows_path "$win_build/kladr-pack.exe")\""
  printf '%s\r\n' '@echo off' 'chcp 866' \
    "$exe --source \"$(windows_path "$repo/samples/release")\" --dest \"%~1\" --moment 2010-05-17T09:05:00" \
    'echo status %errorlevel%' "$exe --verify \"%~1\\$package\"" 'echo status %errorlevel%' \
    "echo $end_marker" >"$console/run.bat"
  (cd "$work" && run_wine cmd /c "$(windows_path "$console/run.bat")" "$(windows_path "$console/redirect")") \
    >"$console/redirected.out" 2>&1 || true
  # Its own terminal, started once the raw stream is recorded; the pane stays
  # until the screen is read, at most 5 minutes.
  {
    printf 'for ((i = 0; i < 600; i++)); do [[ -e %q ]] && break; sleep 0.1; done\n' "$console/go"
    printf 'export WINEPREFIX=%q WINEDEBUG=%q WINEDLLOVERRIDES=%q\n' "$WINEPREFIX" "$WINEDEBUG" "$WINEDLLOVERRIDES"
    printf 'cd %q\n' "$work"
    printf 'timeout --kill-after=10 %q env LC_ALL=%q LANG=%q %q cmd /c %q %q\n' "$wine_timeout" \
      "$locale_for_wine" "$locale_for_wine" "$wine" "$(windows_path "$console/run.bat")" \
      "$(windows_path "$console/terminal")"
    printf 'touch %q\nexec sleep 300\n' "$console/done"
  } >"$console/run.sh"
  terminal=(tmux -S "$console/tmux.socket" -f /dev/null)
  "${terminal[@]}" new-session -d -x "$columns" -y 40 "bash $(printf %q "$console/run.sh")"
  "${terminal[@]}" pipe-pane -o "cat >$(printf %q "$console/raw")"
  touch "$console/go"
  # Until cmd has ended and its last line is both on the screen and in the
  # raw recording (bounded by Wine's own limit).
  for ((i = 0; i < (wine_timeout + 20) * 10; i++)); do
    if [[ -e $console/done ]]; then
      "${terminal[@]}" capture-pane -p -S - -E - >"$console/screen.txt" 2>/dev/null || true
      grep -q "^$end_marker *\$" "$console/screen.txt" && grep -qaF "$end_marker" "$console/raw" 2>/dev/null && break
    fi
    sleep 0.1
  done
  "${terminal[@]}" kill-server >/dev/null 2>&1 || true
  python3 - "$console/screen.txt" "$console/redirected.out" "$columns" "$console/raw" <<'EOF' ||
import difflib, re, sys
screen = [line.rstrip(" ") for line in open(sys.argv[1], encoding="utf-8", errors="replace").read().split("\n")]
# cmd's own lines end in CR LF; the package's folder differs in its name only.
expected = open(sys.argv[2], encoding="utf-8").read().replace("\r\n", "\n").replace("\\redirect\\", "\\terminal\\")
expected = expected.split("\n")
columns = int(sys.argv[3])
raw = open(sys.argv[4], "rb").read().decode("utf-8", errors="replace")
bad = []
replacements = sum(line.count("\ufffd") for line in screen)
if replacements:
    bad.append(f"the screen shows {replacements} U+FFFD")
if not re.search(r"\[ *\d+%\] \[ *\d+%\] \S", raw):
    bad.append("the progress line was never shown")
if "Active code page: 866" not in screen:
    bad.append("the console is not in code page 866")
def bounds(lines):
    begin = next((i + 1 for i, line in enumerate(lines) if "code page" in line), 0)
    end = next((i for i in range(len(lines) - 1, -1, -1) if lines[i].startswith("status ")), len(lines))
    return lines[begin:end]
elapsed = re.compile(r"^Время выполнения: \d+:\d\d:\d\d$")
def masked(lines):
    return ["Время выполнения: (time)" if elapsed.match(line) else line for line in lines]
# A console line of `columns` characters wraps; an empty one stays one row.
rows = []
for line in bounds(expected):
    rows += [line[i:i + columns].rstrip(" ") for i in range(0, max(len(line), 1), columns)]
shown = bounds(screen)
if masked(shown) != masked(rows):
    sys.stdout.writelines(difflib.unified_diff([r + "\n" for r in masked(rows)], [r + "\n" for r in masked(shown)],
                                               "redirected, wrapped", "the terminal's screen"))
    bad.append("the screen does not show the log as written to a file")
if "Все действия выполнены." not in shown:
    bad.append('no "Все действия выполнены." on the screen')
for line in bad:
    print(line)
sys.exit(1 if bad else 0)
EOF
    fail "the log in cmd on a terminal with code page 866"
  ended="$(grep -a '^status ' "$console/redirected.out" | tr -d '\r' || true)"
  [[ -n $ended ]] && grep -qxF "$ended" "$console/screen.txt" ||
    fail "on the terminal kladr-pack.exe did not end as redirected (${ended:-no status})"
elif [[ ${CI:-} == true ]]; then
  fail "tmux is missing (scripts/install-deps.sh --for-tests installs it)"
else
  echo "skipped: needs tmux as the terminal"
fi

step "done"
if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all Windows checks passed"
