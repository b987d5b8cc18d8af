#!/usr/bin/env bash
# Benchmark of the package check and of the release read from its archive, at
# the generator's scale 1.0 (a full-size release):
#
#   V  kladr-pack --verify of the package, against `gzip -t` of the same file
#      (goal: V at most 1.5 x gzip -t);
#   U  the run from BASE.7z minus the run from the folder, against `7z x` of the
#      same archive into a folder (goal: U at most 1 x 7z x).
#
# Builds kladr-pack (Release) if needed, generates the release once and packs it
# once into BASE.7z (7z's defaults), all in the cache folder that
# bench/run_benchmark.sh uses. Settings (environment): BUILD_DIR (./build),
# CACHE_DIR (/tmp/kladr-bench-cache), SCALE (1.0), REPEAT (runs per figure, the
# best wall time counts; 3), SEED (1), JOBS (2).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
CACHE_DIR=${CACHE_DIR:-/tmp/kladr-bench-cache}
SCALE=${SCALE:-1.0}
REPEAT=${REPEAT:-3}
SEED=${SEED:-1}
JOBS=${JOBS:-2}
MOMENT="2014-01-15 00:00:00"
PACKAGE_NAME="zelvo-zkladr.update.2014-01-15-00-00-00.tar.gz"

source "$ROOT/bench/common.sh"
require_tools python3 gzip 7z /usr/bin/time cmake

build_release_targets kladr-pack
PACK="$BUILD_DIR/kladr-pack"
# The release, cached under the same name as bench/run_benchmark.sh gives it.
RELEASE=$(release "$SCALE")
ARCHIVE="$RELEASE.7z"
if [ ! -f "$ARCHIVE" ]; then
  say "packing the release into $(basename "$ARCHIVE")"
  (cd "$RELEASE" && 7z a -t7z -bd "$ARCHIVE.part" ALTNAMES.DBF DOMA.DBF KLADR.DBF SOCRBASE.DBF STREET.DBF >/dev/null)
  mv "$ARCHIVE.part" "$ARCHIVE"
fi

WORK="$CACHE_DIR/archive-verify"
rm -rf "$WORK" && mkdir -p "$WORK/out" "$WORK/x"

# Best wall time (seconds) and its CPU time of REPEAT runs of a command.
# kladr-pack ends with 3 on the synthetic releases (their deleted records make the
# control values differ); that counts as success here.
best() {
  local i status wall cpu best_wall="" best_cpu=""
  for ((i = 1; i <= REPEAT; i++)); do
    set +e
    /usr/bin/time -f "%e %U %S" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/stderr"
    status=$?
    set -e
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
      echo "failed with status $status: $*" >&2
      cat "$WORK/stderr" >&2
      exit 1
    fi
    read -r wall user sys < <(tail -n 1 "$WORK/time")
    cpu=$(python3 -c "print(round($user + $sys, 2))")
    if [ -z "$best_wall" ] || python3 -c "import sys; sys.exit(0 if $wall < $best_wall else 1)"; then
      best_wall=$wall
      best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu"
}

warm() { cat "$@" >/dev/null; }

say "the package of the release"
"$PACK" --source "$RELEASE" --dest "$WORK/out" --moment "$MOMENT" --overwrite >/dev/null || [ $? -eq 3 ]
PACKAGE="$WORK/out/$PACKAGE_NAME"
warm "$PACKAGE"
say "V: gzip -t and kladr-pack --verify"
read -r gzip_wall gzip_cpu < <(best gzip -t "$PACKAGE")
read -r verify_wall verify_cpu < <(best "$PACK" --verify "$PACKAGE")

warm "$RELEASE"/*.DBF "$ARCHIVE"
say "U: 7z x, the run from the folder and from the archive"
read -r x_wall x_cpu < <(best sh -c 'rm -rf "$1" && mkdir "$1" && 7z x -y -bd -o"$1" "$2"' sh "$WORK/x" "$ARCHIVE")
rm -rf "$WORK/x"
read -r folder_wall folder_cpu < <(best "$PACK" --source "$RELEASE" --dest "$WORK/out" --moment "$MOMENT" --overwrite)
read -r archive_wall archive_cpu < <(best "$PACK" --source "$ARCHIVE" --dest "$WORK/out" --moment "$MOMENT" --overwrite)

python3 - "$PACKAGE" "$ARCHIVE" "$gzip_wall" "$gzip_cpu" "$verify_wall" "$verify_cpu" "$x_wall" "$x_cpu" \
    "$folder_wall" "$folder_cpu" "$archive_wall" "$archive_cpu" <<'EOF'
import os, sys
package, archive = sys.argv[1:3]
gw, gc, vw, vc, xw, xc, fw, fc, aw, ac = map(float, sys.argv[3:])
print(f"package {os.path.getsize(package) / 1e6:.1f} MB, BASE.7z {os.path.getsize(archive) / 1e6:.1f} MB")
print(f"{'':34} {'wall s':>8} {'CPU s':>8}")
for name, w, c in [("gzip -t", gw, gc), ("kladr-pack --verify", vw, vc), ("7z x", xw, xc),
                   ("run from the folder", fw, fc), ("run from BASE.7z", aw, ac),
                   ("added by the archive", aw - fw, ac - fc)]:
    print(f"{name:34} {w:8.2f} {c:8.2f}")
print(f"V: verify / gzip -t = {vw / gw:.2f} wall, {vc / gc:.2f} CPU (goal <= 1.5)")
print(f"U: added / 7z x     = {(aw - fw) / xw:.2f} wall, {(ac - fc) / xc:.2f} CPU (goal <= 1.0)")
EOF
