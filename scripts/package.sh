#!/usr/bin/env bash
# Writes the installable packages into dist/ (CPack):
#   dist/kladr-pack_<version>_amd64.deb              both programs, the menu entry and the icons;
#                                                    install with: apt install ./dist/kladr-pack_<version>_amd64.deb
#   dist/kladr-pack-<version>-windows-x64.zip        the Windows programs and README.txt, when the
#                                                    Windows build (build-win, scripts/windows/build.sh) is there
#   dist/kladr-pack-<version>-windows-x64-setup.exe  the same as a Windows installer (NSIS: needs
#                                                    makensis, scripts/install-deps.sh --for-tests)
# Builds ./build first (scripts/build.sh). Settings: BUILD_DIR, a folder already built to
# package instead (nothing is built then); DIST_DIR (default dist); WINDOWS_BUILD_DIR
# (default build-win).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
cd "$repo"
dist="$(mkdir -p "${DIST_DIR:-dist}" && cd "${DIST_DIR:-dist}" && pwd)"
win_build="${WINDOWS_BUILD_DIR:-build-win}"

for tool in cpack dpkg-deb dpkg-shlibdeps file; do
  if ! command -v "$tool" >/dev/null; then
    echo "package.sh: $tool is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

build="${BUILD_DIR:-}"
if [[ -z $build ]]; then
  ./scripts/build.sh >/dev/null
  build=build
fi
if [[ ! -x $build/kladr-pack-gui ]]; then
  echo "package.sh: $build has no kladr-pack-gui (Qt 6 Widgets: scripts/install-deps.sh)" >&2
  exit 1
fi

# The .deb: what `cmake --install` puts below /usr.
(cd "$build" && cpack -G DEB -B "$dist/.cpack-deb" >"$dist/.cpack-deb.log") ||
  { cat "$dist/.cpack-deb.log"; exit 1; }
mv "$dist"/.cpack-deb/kladr-pack_*.deb "$dist/"
rm -rf "$dist/.cpack-deb" "$dist/.cpack-deb.log"

# The Windows zip and installer, from the cross-build (configured anew, so that it knows the packaging).
if [[ -f $win_build/CMakeCache.txt ]]; then
  cmake -S . -B "$win_build" >/dev/null
  cmake --build "$win_build" -j"$(nproc)" >/dev/null
  (cd "$win_build" && cpack -G ZIP -B "$dist/.cpack-zip" >"$dist/.cpack-zip.log") ||
    { cat "$dist/.cpack-zip.log"; exit 1; }
  mv "$dist"/.cpack-zip/kladr-pack-*-windows-x64.zip "$dist/"
  rm -rf "$dist/.cpack-zip" "$dist/.cpack-zip.log"
  if ! command -v makensis >/dev/null; then
    echo "package.sh: makensis is missing for the Windows installer (scripts/install-deps.sh --for-tests installs it)" >&2
    exit 1
  fi
  (cd "$win_build" && cpack -G NSIS -B "$dist/.cpack-nsis" >"$dist/.cpack-nsis.log") ||
    { cat "$dist/.cpack-nsis.log"; exit 1; }
  mv "$dist"/.cpack-nsis/kladr-pack-*-windows-x64-setup.exe "$dist/"
  rm -rf "$dist/.cpack-nsis" "$dist/.cpack-nsis.log"
fi
ls -1 "$dist"/kladr-pack*
