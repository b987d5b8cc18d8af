#!/usr/bin/env bash
# Benchmark of the package comparison at the generator's scale 1.0 (two
# full-size releases a "month" apart: the same generator with two seeds, so
# nearly every record differs in name or place while the regions stay):
#
#   C  kladr-pack --compare OLD NEW --format=csv, against kladr-pack --verify of
#      OLD plus --verify of NEW (goal: C at most 2 x the two verifies), with the
#      peak memory of each.
#
# Builds kladr-pack (Release) if needed; generates the two releases once and
# converts each once, all in the cache folder. Settings (environment):
# BUILD_DIR (./build), CACHE_DIR (/tmp/kladr-bench-cache), SCALE (1.0), REPEAT
# (runs per figure, the best wall time counts; 3), OLD_SEED (1), NEW_SEED (2),
# JOBS (2).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$ROOT/build}
CACHE_DIR=${CACHE_DIR:-/tmp/kladr-bench-cache}
SCALE=${SCALE:-1.0}
REPEAT=${REPEAT:-3}
OLD_SEED=${OLD_SEED:-1}
NEW_SEED=${NEW_SEED:-2}
JOBS=${JOBS:-2}
SEED=$OLD_SEED

source "$ROOT/bench/common.sh"
require_tools python3 /usr/bin/time cmake

build_release_targets kladr-pack
PACK="$BUILD_DIR/kladr-pack"
OLD_RELEASE=$(SEED=$OLD_SEED release "$SCALE")
NEW_RELEASE=$(SEED=$NEW_SEED release "$SCALE")

WORK="$CACHE_DIR/compare"
mkdir -p "$WORK"

# The package of a release at a moment, made once per release.
package() {
  local release=$1 moment=$2 stamp dir
  stamp=$(echo "$moment" | tr ' :' '--')
  dir="$WORK/$(basename "$release")"
  if [ ! -f "$dir/zelvo-zkladr.update.$stamp.tar.gz" ]; then
    say "converting $(basename "$release")"
    rm -rf "$dir" && mkdir -p "$dir"
    "$PACK" --source "$release" --dest "$dir" --moment "$moment" >/dev/null || [ $? -eq 3 ]
  fi
  echo "$dir/zelvo-zkladr.update.$stamp.tar.gz"
}
OLD=$(package "$OLD_RELEASE" "2014-01-15 00:00:00")
NEW=$(package "$NEW_RELEASE" "2014-02-15 00:00:00")

# Best wall time (seconds), its CPU time and the largest peak memory (kB) of
# REPEAT runs of a command; the exit statuses in $OK count as success.
best() {
  local i status wall user sys rss cpu best_wall="" best_cpu="" peak=0
  for ((i = 1; i <= REPEAT; i++)); do
    set +e
    /usr/bin/time -f "%e %U %S %M" -o "$WORK/time" "$@" >/dev/null 2>"$WORK/stderr"
    status=$?
    set -e
    if [[ " $OK " != *" $status "* ]]; then
      echo "failed with status $status: $*" >&2
      cat "$WORK/stderr" >&2
      exit 1
    fi
    read -r wall user sys rss < <(tail -n 1 "$WORK/time")
    cpu=$(python3 -c "print(round($user + $sys, 2))")
    [ "$rss" -gt "$peak" ] && peak=$rss
    if [ -z "$best_wall" ] || python3 -c "import sys; sys.exit(0 if $wall < $best_wall else 1)"; then
      best_wall=$wall
      best_cpu=$cpu
    fi
  done
  echo "$best_wall $best_cpu $peak"
}

cat "$OLD" "$NEW" >/dev/null
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
say "verify of each package"
read -r vo_wall vo_cpu vo_rss < <(OK="0" best "$PACK" --verify "$OLD")
read -r vn_wall vn_cpu vn_rss < <(OK="0" best "$PACK" --verify "$NEW")
say "compare"
read -r c_wall c_cpu c_rss < <(OK="0 3" best "$PACK" --compare "$OLD" "$NEW" --format=csv)
"$PACK" --compare "$OLD" "$NEW" --format=csv >"$WORK/compare.csv" 2>"$WORK/alarms.txt" || [ $? -eq 3 ]
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

python3 - "$OLD" "$NEW" "$WORK/compare.csv" "$vo_wall" "$vo_cpu" "$vo_rss" "$vn_wall" "$vn_cpu" "$vn_rss" \
    "$c_wall" "$c_cpu" "$c_rss" "$load_before" "$load_after" <<'EOF'
import os, sys
old, new, csv = sys.argv[1:4]
vow, voc, vor, vnw, vnc, vnr, cw, cc, cr = map(float, sys.argv[4:13])
load_before, load_after = sys.argv[13:15]
rows = [line.split(";") for line in open(csv, encoding="utf-8").read().splitlines()[1:]]
total = lambda i: sum(int(r[i]) for r in rows)
print(f"packages {os.path.getsize(old) / 1e6:.1f} MB and {os.path.getsize(new) / 1e6:.1f} MB; "
      f"records {total(2)} -> {total(3)}: added {total(4)}, removed {total(5)}, changed {total(6)}")
print(f"load average before {load_before}, after {load_after}")
print(f"{'':34} {'wall s':>8} {'CPU s':>8} {'peak MB':>8}")
for name, w, c, r in [("kladr-pack --verify OLD", vow, voc, vor), ("kladr-pack --verify NEW", vnw, vnc, vnr),
                      ("kladr-pack --compare OLD NEW", cw, cc, cr)]:
    print(f"{name:34} {w:8.2f} {c:8.2f} {r / 1024:8.1f}")
print(f"C: compare / (verify OLD + verify NEW) = {cw / (vow + vnw):.2f} wall, "
      f"{cc / (voc + vnc):.2f} CPU (goal <= 2)")
EOF
