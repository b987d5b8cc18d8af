#!/usr/bin/env bash
# Installs the Debian packages that are missing (using sudo when not root).
#   scripts/install-deps.sh               what building and running the programs needs
#   scripts/install-deps.sh --for-tests   that, and what the tests, the benchmarks, the
#                                         sanitizers, the Windows cross-build under Wine,
#                                         the wizard's PHP and browser tests and the
#                                         packaging need; then the browser tests' npm
#                                         packages (scripts/install-browser-deps.sh)
# With --for-tests, KLADR_WITH_BROWSER=0 leaves out Chromium, npm and the browser
# tests' packages.
set -euo pipefail
scripts="$(cd "$(dirname "$0")" && pwd)"

for_tests=0
for argument in "$@"; do
  case "$argument" in
    --for-tests) for_tests=1 ;;
    -h | --help) sed -n '2,10s/^# \{0,1\}//p' "$0"; exit 0 ;;
    *) echo "install-deps.sh: unknown argument: $argument (try --help)" >&2; exit 2 ;;
  esac
done

# Building and running kladr-pack and the window (and packaging them:
# scripts/package.sh needs file and dpkg-dev, which build-essential brings).
packages=(
  build-essential cmake pkg-config file
  zlib1g-dev libarchive-dev
  # msgfmt compiles the command's Russian texts (po/ru.po) into the programs
  gettext
  qt6-base-dev libgl-dev qt6-translations-l10n
)

# The tests, benchmarks, sanitizers and fuzzers.
test_packages=(
  clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
  # release archives made by the tests of the archive source
  p7zip-full arj
  php-cli php-mbstring nodejs
  python3 tar gzip pigz time
  # Windows build, tested under Wine (scripts/windows/), and its installer
  g++-mingw-w64-x86-64 libz-mingw-w64-dev googletest wine wine64 locales nsis
  # the terminal that shows kladr-pack.exe in cmd (scripts/windows/test.sh)
  tmux
  # the Debian package's checks (tests/packaging/)
  lintian desktop-file-utils appstream
)

with_browser=0
if [[ $for_tests == 1 ]]; then
  packages+=("${test_packages[@]}")
  with_browser="${KLADR_WITH_BROWSER:-1}"
fi
if [[ "$with_browser" == 1 ]]; then
  packages+=(chromium)
  # Debian's npm, unless the installed node brings its own (such a node package
  # conflicts with Debian's npm).
  if ! command -v npm >/dev/null; then
    packages+=(npm)
  fi
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Windows build cross-builds libarchive, liblzma and bzip2 from Debian's own
# source packages (scripts/windows/libarchive.sh fetches them with apt-get source):
# the source lines of the Debian archive the system already installs from.
if [[ $for_tests == 1 ]] && ! apt-cache showsrc libarchive 2>/dev/null | grep -q '^Package: libarchive$'; then
  src_list=/etc/apt/sources.list.d/kladr-pack-deb-src
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      "${sudo[@]}" tee "$src_list.sources" >/dev/null
  else
    grep -hs '^deb http' /etc/apt/sources.list | sed 's/^deb /deb-src /' | "${sudo[@]}" tee "$src_list.list" >/dev/null
  fi
  echo "Adding Debian's source lines ($src_list.*)"
  # Only the optional archive support of the Windows build needs them: a mirror
  # without source lines must not stop the installation.
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq; then
    echo "install-deps.sh: the source lines could not be read; removed again" >&2
    "${sudo[@]}" rm -f "$src_list.sources" "$src_list.list"
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq || true
  fi
fi

# The date tests read dates under these locales (from the package locales).
if [[ $for_tests == 1 ]]; then
  for locale in ru_RU en_US; do
    if ! locale -a 2>/dev/null | grep -qiE "^$locale\.utf-?8$"; then
      echo "Adding the locale $locale.UTF-8"
      "${sudo[@]}" localedef -i "$locale" -f UTF-8 "$locale.UTF-8"
    fi
  done
fi

if [[ "$with_browser" == 1 ]]; then
  "$scripts/install-browser-deps.sh"
fi
