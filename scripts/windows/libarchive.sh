#!/usr/bin/env bash
# Cross-builds libarchive for 64-bit Windows with MinGW-w64, with liblzma (7z)
# and bzip2 from Debian's own source packages (apt-get source; the source lines
# come from scripts/install-deps.sh --for-tests) and zlib from libz-mingw-w64-dev.
# Static libraries only, so kladr-pack.exe stays one program without DLLs.
#   scripts/windows/libarchive.sh PREFIX
# Installs into PREFIX (include/, lib/); does nothing when PREFIX already holds
# the build of the same source versions, so a build folder builds them once.
# libarchive's configuration starts from the answers of its platform checks in
# scripts/windows/libarchive-checks.cmake, which spares some 500 compiler and
# linker runs (minutes); checks it does not answer still run. After a change of
# the sources or the toolchain, RECORD_CHECKS=1 runs every check and writes the
# file anew.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
mkdir -p "$1"
prefix="$(cd "$1" && pwd)"
jobs="${JOBS:-$(nproc)}"
toolchain="$repo/cmake/toolchain-mingw64.cmake"
triplet=x86_64-w64-mingw32

packages=(libarchive xz-utils bzip2)
versions=""
for p in "${packages[@]}"; do
  v="$(apt-cache showsrc "$p" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1)"
  if [[ -z $v ]]; then
    echo "libarchive.sh: no source package $p: run scripts/install-deps.sh --for-tests (it adds Debian's source lines)" >&2
    exit 1
  fi
  versions+="$p $v"$'\n'
done
if [[ -f $prefix/versions && "$(cat "$prefix/versions")" == "$(printf %s "$versions")" ]]; then exit 0; fi

rm -rf "$prefix"
work="$prefix.work"
rm -rf "$work"
mkdir -p "$work" "$prefix/lib" "$prefix/include"
cd "$work"
echo "fetching the Debian sources of ${packages[*]}"
apt-get source -qq "${packages[@]}" >fetch.log 2>&1 || { cat fetch.log; exit 1; }

echo "building bzip2"
bz="$(find . -maxdepth 1 -type d -name 'bzip2-*' | head -1)"
for f in blocksort huffman crctable randtable compress decompress bzlib; do
  "$triplet-gcc-posix" -O2 -c "$bz/$f.c" -o "bz2-$f.o"
done
"$triplet-ar" rcs "$prefix/lib/libbz2.a" bz2-*.o
cp "$bz/bzlib.h" "$prefix/include/"

# -O2 rather than CMake's -O3 for Release: as fast for reading a release, and
# quicker to build on every test run.
release_flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG")

echo "building liblzma"
xz="$(find . -maxdepth 1 -type d -name 'xz-utils-*' | head -1)"
cmake -S "$xz" -B xz-build -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${release_flags[@]}" \
  -DBUILD_SHARED_LIBS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >xz.log 2>&1 || { tail -30 xz.log; exit 1; }
cmake --build xz-build -j"$jobs" --target liblzma >>xz.log 2>&1 || { tail -30 xz.log; exit 1; }
cmake --install xz-build --component liblzma_Development >>xz.log 2>&1 || { tail -30 xz.log; exit 1; }

echo "building libarchive"
la="$(find . -maxdepth 1 -type d -name 'libarchive-*' | head -1)"
# Only what reading 7z, zip and rar needs: no crypto, XML or other compressors,
# none of the command-line tools.
off=()
for option in OPENSSL MBEDTLS NETTLE LIBB2 LZ4 LZO ZSTD LIBXML2 EXPAT PCREPOSIX CNG TAR CPIO CAT XATTR ACL \
              ICONV TEST WERROR INSTALL; do
  off+=("-DENABLE_$option=OFF")
done
checks="$repo/scripts/windows/libarchive-checks.cmake"
seed=()
if [[ ${RECORD_CHECKS:-} != 1 && -f $checks ]]; then
  sed "s|@PREFIX@|$prefix|g" "$checks" >checks.cmake
  seed=(-C "$work/checks.cmake")
fi
cmake "${seed[@]}" -S "$la" -B la-build -DCMAKE_TOOLCHAIN_FILE="$toolchain" "${release_flags[@]}" "${off[@]}" \
  -DPOSIX_REGEX_LIB=NONE \
  -DLIBLZMA_INCLUDE_DIR="$prefix/include" -DLIBLZMA_LIBRARY="$prefix/lib/liblzma.a" \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARY_RELEASE="$prefix/lib/libbz2.a" \
  >la.log 2>&1 || { tail -30 la.log; exit 1; }
if [[ ${RECORD_CHECKS:-} == 1 ]]; then
  # The checks' results: the internal cache entries that are not CMake's own.
  {
    echo "# The results of libarchive's platform checks for MinGW-w64 (written by"
    echo "# RECORD_CHECKS=1 scripts/windows/libarchive.sh PREFIX; loaded with cmake -C)."
    grep -E '^[A-Za-z0-9_]+:INTERNAL=' la-build/CMakeCache.txt |
      grep -vE '^(CMAKE_|FIND_PACKAGE_|_)|-ADVANCED:' |
      sed -E -e "s|$prefix|@PREFIX@|g" -e 's/^([A-Za-z0-9_]+):INTERNAL=(.*)$/set(\1 "\2" CACHE INTERNAL "")/'
  } >"$checks"
  echo "wrote $checks"
fi
cmake --build la-build -j"$jobs" --target archive_static >>la.log 2>&1 || { tail -30 la.log; exit 1; }
cp la-build/libarchive/libarchive_static.a "$prefix/lib/libarchive.a" 2>/dev/null ||
  cp la-build/libarchive/libarchive.a "$prefix/lib/libarchive.a"
cp "$la/libarchive/archive.h" "$la/libarchive/archive_entry.h" "$prefix/include/"

cd /
rm -rf "$work"
printf '%s' "$versions" >"$prefix/versions"
echo "libarchive for Windows in $prefix"
