#!/usr/bin/env bash
# Whole-run benchmark of kladr-pack on synthetic classifier releases.
#
#   A  the full kladr-pack run (wall time, peak RSS) at scales 0.25, 0.5 and 1.0;
#   F  the floor: gzip -6 and pigz -6 (two cores) over the uncompressed tar of
#      the package that A wrote at scale 1.0;
#   Z  zlib's level-6 deflate on one core (pigz -6 -p 1) over that tar, timed
#      in pairs with A at scale 1.0 (A Z A Z ...: the ratio of each pair counts,
#      their median is reported), and the longest time the window would go
#      without serving its messages during A (bench/breathing_bench);
#   L  the literal export (four full table scans per region), measured at a
#      small scale and extrapolated to 1.0 by regions x records.
#
# Builds (Release) what it needs, generates each release once into a cache
# folder and prints the ratios A/F, A/pigz, A/Z and L/A and the peak memory of A.
#
# Settings (environment): BUILD_DIR (default ./build), CACHE_DIR (default
# /tmp/kladr-bench-cache), SCALES (default "0.25 0.5 1.0"), L_SCALE (default
# 0.1), REPEAT (runs per measurement, the best wall time counts; default 2),
# PAIRS (A-Z pairs; default 3), SEED (default 1), JOBS (build jobs, default 2),
# BASELINE_PACK (another kladr-pack, e.g. an older build: A and it are then
# also timed in PAIRS pairs on one core, taskset -c 0).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
CACHE_DIR=${CACHE_DIR:-/tmp/kladr-bench-cache}
SCALES=${SCALES:-"0.25 0.5 1.0"}
L_SCALE=${L_SCALE:-0.1}
REPEAT=${REPEAT:-2}
PAIRS=${PAIRS:-3}
BASELINE_PACK=${BASELINE_PACK:-}
SEED=${SEED:-1}
JOBS=${JOBS:-2}
MOMENT="2014-01-15 00:00:00"
PACKAGE_NAME="zelvo-zkladr.update.2014-01-15-00-00-00.tar.gz"
REPORT="python3 $ROOT/bench/bench_report.py"

source "$ROOT/bench/common.sh"
require_tools python3 gzip pigz /usr/bin/time cmake taskset

build_release_targets kladr-pack literal_export_bench breathing_bench
PACK="$BUILD_DIR/kladr-pack"
LITERAL="$BUILD_DIR/bench/literal_export_bench"
BREATHING="$BUILD_DIR/bench/breathing_bench"
mkdir -p "$CACHE_DIR"

# Reads the files once so that every measurement starts from the page cache.
warm() { cat "$@" >/dev/null; }

# The largest scale is the one compared with the floor and the literal export.
FULL=1.0
case " $SCALES " in *" 1.0 "*) ;; *) FULL=${SCALES##* } ;; esac

RESULTS="$CACHE_DIR/results.txt"
{
  echo "scales=$SCALES"
  echo "full=$FULL"
  echo "L.scale=$L_SCALE"
  echo "repeat=$REPEAT"
  echo "pairs=$PAIRS"
} >"$RESULTS"

# Runs a command REPEAT times under `/usr/bin/time -v`, its stdout into $2,
# and writes "wall cpu rss_kb" of the best run to $1.best ($1: file prefix).
timed() {
  local prefix=$1 output=$2 status i
  shift 2
  rm -f "$prefix".*.time "$prefix.best"
  for ((i = 1; i <= REPEAT; i++)); do
    set +e
    /usr/bin/time -v -o "$prefix.$i.time" "$@" >"$output"
    status=$?
    set -e
    # kladr-pack ends with 3 when the package is complete but a control value
    # differs, which the synthetic releases (deleted records) always cause.
    if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
      echo "failed with status $status: $*" >&2
      exit 1
    fi
  done
  $REPORT time-v "$prefix".*.time | sed 's/wall=//; s/cpu=//; s/rss_kb=//' >"$prefix.best"
}

# Runs a command once under `/usr/bin/time -v` into the file $1, its output
# thrown away (kladr-pack's status 3 is accepted, as above).
timed_once() {
  local file=$1 status
  shift
  set +e
  /usr/bin/time -v -o "$file" "$@" >/dev/null
  status=$?
  set -e
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "failed with status $status: $*" >&2
    exit 1
  fi
}

# ---- A: the whole run --------------------------------------------------------
# Runs kladr-pack on the release at scale $1; its package stays in $CACHE_DIR/out-$1.
measure_run() {
  local scale=$1 source out wall cpu rss regions records
  source=$(release "$scale")
  out="$CACHE_DIR/out-$scale"
  rm -rf "$out" && mkdir -p "$out"
  warm "$source"/*.DBF
  say "A: kladr-pack at scale $scale"
  timed "$out/run" "$out/run-log.txt" "$PACK" --source "$source" --dest "$out" --overwrite \
      --moment "$MOMENT"
  read -r wall cpu rss <"$out/run.best"
  $REPORT facts "$source" | sed 's/regions=//; s/records=//' >"$out/facts"
  read -r regions records <"$out/facts"
  {
    echo "A.$scale.wall=$wall"
    echo "A.$scale.cpu=$cpu"
    echo "A.$scale.rss_kb=$rss"
    echo "regions.$scale=$regions"
    echo "records.$scale=$records"
  } >>"$RESULTS"
}

for scale in $SCALES; do measure_run "$scale"; done
case " $SCALES " in *" $L_SCALE "*) ;; *) measure_run "$L_SCALE" ;; esac

# ---- F: the compression floor ----------------------------------------------------
TAR="$CACHE_DIR/package-$FULL.tar"
say "F: gzip -6 and pigz -6 over the tar of the package (scale $FULL)"
gzip -dc "$CACHE_DIR/out-$FULL/$PACKAGE_NAME" >"$TAR"
warm "$TAR"
timed "$CACHE_DIR/gzip" /dev/null gzip -6 -c "$TAR"
timed "$CACHE_DIR/pigz" /dev/null pigz -6 -p 2 -c "$TAR"
read -r gzip_wall gzip_cpu _ <"$CACHE_DIR/gzip.best"
read -r pigz_wall pigz_cpu _ <"$CACHE_DIR/pigz.best"
{
  echo "F.gzip.wall=$gzip_wall"
  echo "F.gzip.cpu=$gzip_cpu"
  echo "F.pigz.wall=$pigz_wall"
  echo "F.pigz.cpu=$pigz_cpu"
  echo "F.tar_bytes=$(stat -c %s "$TAR")"
} >>"$RESULTS"

# ---- Z: zlib's deflate on one core, in pairs with A ----------------------------------
FULL_SOURCE=$(release "$FULL")
FULL_OUT="$CACHE_DIR/out-$FULL"
say "A and Z: kladr-pack at scale $FULL and pigz -6 -p 1 over its tar, $PAIRS pairs"
warm "$FULL_SOURCE"/*.DBF
rm -f "$CACHE_DIR"/pair-*.time
for ((i = 1; i <= PAIRS; i++)); do
  timed_once "$CACHE_DIR/pair-A.$i.time" "$PACK" --source "$FULL_SOURCE" --dest "$FULL_OUT" --overwrite \
      --moment "$MOMENT"
  timed_once "$CACHE_DIR/pair-Z.$i.time" pigz -6 -p 1 -c "$TAR"
done
$REPORT pairs "$CACHE_DIR/pair-A" "$CACHE_DIR/pair-Z" "$PAIRS" | sed 's/^/AZ./' >>"$RESULTS"
rm -f "$TAR"

say "the window's breathing during A at scale $FULL"
BREATHING_DEST="$CACHE_DIR/breathing"
rm -rf "$BREATHING_DEST" && mkdir -p "$BREATHING_DEST"
KLADR_BENCH_SOURCE="$FULL_SOURCE" KLADR_BENCH_DEST="$BREATHING_DEST" "$BREATHING" >>"$RESULTS"
rm -rf "$BREATHING_DEST"

if [ -n "$BASELINE_PACK" ]; then
  say "one core: kladr-pack and $BASELINE_PACK at scale $FULL under taskset -c 0, $PAIRS pairs"
  for ((i = 1; i <= PAIRS; i++)); do
    timed_once "$CACHE_DIR/pair-A1.$i.time" taskset -c 0 "$PACK" --source "$FULL_SOURCE" --dest "$FULL_OUT" \
        --overwrite --moment "$MOMENT"
    timed_once "$CACHE_DIR/pair-B1.$i.time" taskset -c 0 "$BASELINE_PACK" --source "$FULL_SOURCE" \
        --dest "$FULL_OUT" --overwrite --moment "$MOMENT"
  done
  $REPORT pairs "$CACHE_DIR/pair-A1" "$CACHE_DIR/pair-B1" "$PAIRS" | sed 's/^/A1B1./' >>"$RESULTS"
fi

# ---- L: the literal export ---------------------------------------------------------
L_SOURCE=$(release "$L_SCALE")
warm "$L_SOURCE"/*.DBF
say "L: the run with the literal export at scale $L_SCALE"
KLADR_BENCH_SOURCE="$L_SOURCE" "$LITERAL" --benchmark_repetitions="$REPEAT" \
    --benchmark_out="$CACHE_DIR/literal.json" --benchmark_out_format=json >&2
for name in LiteralExport GroupedExport; do
  $REPORT gbench "$CACHE_DIR/literal.json" "BM_$name" | sed 's/wall=//; s/cpu=//' >"$CACHE_DIR/$name.best"
done
read -r l_wall l_cpu <"$CACHE_DIR/LiteralExport.best"
read -r g_wall g_cpu <"$CACHE_DIR/GroupedExport.best"
{
  echo "L.wall=$l_wall"
  echo "L.cpu=$l_cpu"
  echo "G.wall=$g_wall"
  echo "G.cpu=$g_cpu"
} >>"$RESULTS"

$REPORT report "$RESULTS" | tee "$CACHE_DIR/report.txt"
