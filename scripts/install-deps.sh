#!/usr/bin/env bash
# Installs the Debian packages that building and testing need (only the missing
# ones), then the browser tests' npm packages (scripts/install-browser-deps.sh).
# KLADR_WITH_BROWSER=0 leaves out Chromium, npm and the browser tests' packages.
set -euo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"

packages=(
  build-essential cmake pkg-config
  clang libclang-rt-14-dev
  zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libgl-dev xvfb xauth
  php-cli php-mbstring nodejs
  python3 tar gzip pigz time
  # Windows build, tested under Wine (scripts/windows/)
  g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine64 locales
)
with_browser="${KLADR_WITH_BROWSER:-1}"
if [[ "$with_browser" == 1 ]]; then
  packages+=(chromium)
  # Debian's npm, unless the installed node brings its own (such a node package
  # conflicts with Debian's npm).
  if ! command -v npm >/dev/null; then
    packages+=(npm)
  fi
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  sudo=()
  if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [[ "$with_browser" == 1 ]]; then
  "$scripts/install-browser-deps.sh"
fi
