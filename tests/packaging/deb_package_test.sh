#!/usr/bin/env bash
# The Debian package as an administrator gets it: scripts/package.sh makes it from
# a built folder; it is unpacked with dpkg-deb -x (as apt would lay it out) and
# the packaged kladr-pack converts the sample release.
#   tests/packaging/deb_package_test.sh BUILD_DIR VERSION
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
version="$2"
work="$(mktemp -d /tmp/kladr-deb.XXXXXX)"
trap 'rm -rf "$work"' EXIT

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

# Contents: both programs, the menu entry, the icon in six sizes.
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' >"$work/contents"
for file in /usr/bin/kladr-pack /usr/bin/kladr-pack-gui /usr/share/applications/kladr-pack-gui.desktop \
            /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/kladr-pack-gui.png; do
  grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
if grep -vE '^/$|^/usr/$|^/usr/share/$|^/usr/(bin|share/(applications|icons|doc))(/|$)' "$work/contents"; then
  fail "files outside /usr/bin and /usr/share (above)"
fi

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
if ldd "$work/root/usr/bin/kladr-pack-gui" | grep "not found"; then
  fail "kladr-pack-gui misses a library (above)"
fi

if ((failures > 0)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "kladr-pack_${version}: $(stat -c %s "$deb") bytes; installs, runs and converts the sample"
