# What the benchmark scripts share: messages, the Release build and the cache
# of synthetic releases. Sourced; the script sets ROOT, BUILD_DIR, CACHE_DIR,
# SEED and JOBS first.

say() { printf '== %s\n' "$*" >&2; }

# Ends the script when one of the named tools is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "missing: $tool (scripts/install-deps.sh --for-tests installs it)" >&2
      exit 1
    fi
  done
}

# Builds the named targets in BUILD_DIR, configured as a Release build.
build_release_targets() {
  local build_type
  build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)
  if [ "$build_type" != "Release" ]; then
    say "configuring $BUILD_DIR (Release)"
    cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  say "building $*"
  cmake --build "$BUILD_DIR" -j"$JOBS" --target "$@" >/dev/null
}

# Prints the folder of the release at scale $1, generating it on first use. The
# name carries the generator's hash: releases of an older generator are dropped.
release() {
  local hash dir
  hash=$(cat "$ROOT"/tools/make_release.py "$ROOT"/tools/release_vocabulary.py \
             "$ROOT"/tools/dbf_writer.py | sha1sum | cut -c1-10)
  dir="$CACHE_DIR/release-$1-seed$SEED-$hash"
  if [ ! -f "$dir/.complete" ]; then
    say "generating the release at scale $1"
    mkdir -p "$CACHE_DIR"
    rm -rf "$CACHE_DIR/release-$1-seed$SEED-"*
    python3 "$ROOT/tools/make_release.py" --out "$dir.part" --scale "$1" --seed "$SEED" >&2
    touch "$dir.part/.complete"
    mv "$dir.part" "$dir"
  fi
  echo "$dir"
}
