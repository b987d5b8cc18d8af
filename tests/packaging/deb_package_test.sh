#!/usr/bin/env bash
# The Debian package as an administrator gets it: scripts/package.sh makes it from
# a built folder; lintian finds nothing to warn about; its manual pages, menu
# entry and AppStream metadata pass their checkers; it is unpacked with
# dpkg-deb -x (as apt would lay it out) and the packaged kladr-pack converts the
# sample release.
#   tests/packaging/deb_package_test.sh BUILD_DIR VERSION
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
version="$2"
work="$(mktemp -d /tmp/kladr-deb.XXXXXX)"
trap 'rm -rf "$work"' EXIT

for tool in lintian desktop-file-validate appstreamcli man; do
  command -v "$tool" >/dev/null ||
    { echo "FAILED: $tool is missing (scripts/install-deps.sh --for-tests installs it)"; exit 1; }
done

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

BUILD_DIR="$build" DIST_DIR="$work/dist" WINDOWS_BUILD_DIR="$work/no-windows-build" "$repo/scripts/package.sh"
deb="$work/dist/kladr-pack_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || { ls -la "$work/dist"; echo "FAILED: no $deb"; exit 1; }

# Control fields: name, version, a description, dependencies from dpkg-shlibdeps.
dpkg-deb -f "$deb" Package Version Depends Description | tee "$work/control"
[[ $(dpkg-deb -f "$deb" Package) == kladr-pack ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version"
depends="$(dpkg-deb -f "$deb" Depends)"
tr ',' '\n' <<<"$depends" | awk '{print $1}' >"$work/depends"
for library in libqt6widgets6 libqt6gui6 libqt6core6 zlib1g libc6 libstdc++6; do
  grep -qxF "$library" "$work/depends" || fail "Depends lacks $library: $depends"
done
[[ -n $(dpkg-deb -f "$deb" Description) ]] || fail "no description"

# Contents: both programs with their manual pages, the menu entry, the icon in
# six sizes, the metadata, the copyright file and the changelog.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' >"$work/contents"
metainfo=/usr/share/metainfo/org.example.kladr_pack.metainfo.xml
for file in /usr/bin/kladr-pack /usr/bin/kladr-pack-gui /usr/share/applications/kladr-pack-gui.desktop \
            /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/kladr-pack-gui.png \
            /usr/share/man/man1/kladr-pack.1.gz /usr/share/man/man1/kladr-pack-gui.1.gz "$metainfo" \
            /usr/share/doc/kladr-pack/copyright /usr/share/doc/kladr-pack/changelog.gz \
            /usr/share/man/ru/man1/kladr-pack.1.gz /usr/share/man/ru/man1/kladr-pack-gui.1.gz \
            /usr/share/doc/kladr-pack/README.ru.md.gz; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
if grep -vE '^/$|^/usr/$|^/usr/share/$|^/usr/(bin|share/(applications|icons|doc|man|metainfo))(/|$)' "$work/contents"; then
  fail "files outside /usr/bin and /usr/share (above)"
fi

# Debian's own check, at its default level: not one error or warning.
lintian --no-cfg "$deb" >"$work/lintian" 2>&1 || true
cat "$work/lintian"
if grep -E '^[EW]: ' "$work/lintian" >/dev/null; then fail "lintian reports errors or warnings (above)"; fi

# The packaged programs, unpacked, run from where apt would put them.
dpkg-deb -x "$deb" "$work/root"
program="$work/root/usr/bin/kladr-pack"
[[ $("$program" --version) == "kladr-pack $version" ]] || fail "--version: $("$program" --version)"
mkdir "$work/out"
status=0
LC_ALL=C "$program" --source "$repo/samples/release" --dest "$work/out" --moment "2024-05-07 09:05:03" \
  >"$work/log" 2>&1 || status=$?
[[ $status == 0 ]] || { cat "$work/log"; fail "the packaged kladr-pack ended with $status on the sample"; }
grep -q "дата обновления: 07.05.2024 09:05:03 GMT" "$work/log" || fail "date line: $(head -1 "$work/log")"
tar -tzf "$work/out/zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz" >"$work/entries" || fail "no package"
grep -q "/source/regions.csv$" "$work/entries" || fail "the package of the sample lacks regions.csv"
# The manual pages as packaged: the sources from docs/man/, which man formats
# without a warning; the command's page names every option its --help names.
for page in kladr-pack kladr-pack-gui; do
  packaged="$work/root/usr/share/man/man1/$page.1.gz"
  cmp -s <(gzip -dc "$packaged") "$repo/docs/man/$page.1" || fail "$page.1.gz is not docs/man/$page.1"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$packaged" 2>&1 >/dev/null)"
  [[ -z $warnings ]] || fail "man warns about $page.1: $warnings"
done
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$work/root/usr/share/man/man1/kladr-pack.1.gz" 2>/dev/null | col -b >"$work/man.txt"
LC_ALL=C "$program" --help | grep -oE '^ +(-h, )?--[a-z-]+' | grep -oE -- '--[a-z-]+' | sort -u >"$work/help-options"
[[ -s $work/help-options ]] || fail "no options found in --help"
while read -r option; do
  grep -qE "^ +(-h, )?$option( |=|$)" "$work/man.txt" || fail "the manual page does not document $option"
done <"$work/help-options"
grep -q 'EXAMPLES' "$work/man.txt" && grep -q -- '--verify' "$work/man.txt" && grep -q 'BASE.7z' "$work/man.txt" ||
  fail "the manual page lacks its examples"
# The Russian page (man/ru): formatted without a warning, every option of the
# Russian --help documented; the operator's guide is the one of docs/ru/.
for page in kladr-pack kladr-pack-gui; do
  packaged="$work/root/usr/share/man/ru/man1/$page.1.gz"
  cmp -s <(gzip -dc "$packaged") "$repo/docs/man/ru/$page.1" || fail "ru/$page.1.gz is not docs/man/ru/$page.1"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$packaged" 2>&1 >/dev/null)"
  [[ -z $warnings ]] || fail "man warns about ru/$page.1: $warnings"
done
packaged="$work/root/usr/share/man/ru/man1/kladr-pack.1.gz"
LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$packaged" 2>/dev/null | col -b >"$work/man-ru.txt"
LC_ALL=ru_RU.UTF-8 "$program" --help >"$work/help-ru"
grep -q '^Использование:' "$work/help-ru" || fail "the packaged kladr-pack's help is not Russian under ru_RU"
grep -oE '^ +(-h, )?--[a-z-]+' "$work/help-ru" | grep -oE -- '--[a-z-]+' | sort -u >"$work/help-options-ru"
cmp -s "$work/help-options" "$work/help-options-ru" || fail "the Russian --help lists other options than the English one"
while read -r option; do
  grep -qE "^ +(-h, )?$option( |=|$)" "$work/man-ru.txt" || fail "the Russian manual page does not document $option"
done <"$work/help-options-ru"
cmp -s <(gzip -dc "$work/root/usr/share/doc/kladr-pack/README.ru.md.gz") "$repo/docs/ru/README.md" ||
  fail "README.ru.md.gz is not docs/ru/README.md"

# The menu entry and the metadata pass their checkers; the changelog's top entry
# is this version.
desktop-file-validate "$work/root/usr/share/applications/kladr-pack-gui.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$work/root$metainfo" || fail "appstreamcli validate"
grep -q "<release version=\"$version\"" "$work/root$metainfo" || fail "the metadata names no release $version"
[[ $(gzip -dc "$work/root/usr/share/doc/kladr-pack/changelog.gz" | head -1) == "kladr-pack ($version) "* ]] ||
  fail "the changelog's top entry is not $version"

if ldd "$work/root/usr/bin/kladr-pack-gui" | grep "not found"; then
  fail "kladr-pack-gui misses a library (above)"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "kladr-pack_${version}: $(stat -c %s "$deb") bytes; installs, runs and converts the sample"
