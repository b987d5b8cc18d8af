#!/usr/bin/env bash
# Compares the packages that two builds of kladr-pack write for the same
# releases and moment, entry by entry (tools/compare_packages.py): the bundled
# sample release and a generated one. Used when the code changes shape but the
# output must not change.
#
#   tools/compare_builds.sh OLD_KLADR_PACK NEW_KLADR_PACK [SCALE]
#
# SCALE is the generated release's size (tools/make_release.py; default 0.02).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
old="$(realpath "$1")"
new="$(realpath "$2")"
scale="${3:-0.02}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 "$repo/tools/make_release.py" --out "$work/generated" --scale "$scale" --seed 7 >/dev/null
moment="2024-05-07 09:05:03"
package="zelvo-zkladr.update.2024-05-07-09-05-03.tar.gz"
failed=0
for release in "$repo/samples/release" "$work/generated"; do
  name="$(basename "$release")"
  for build in old new; do
    mkdir -p "$work/$build-$name"
    binary="$old"
    [[ $build == new ]] && binary="$new"
    status=0
    "$binary" --source "$release" --dest "$work/$build-$name" --moment "$moment" >"$work/$build-$name.log" || status=$?
    echo "$status" >"$work/$build-$name.status"
  done
  if ! cmp -s "$work/old-$name.status" "$work/new-$name.status"; then
    echo "$name: exit status $(cat "$work/old-$name.status") (old) != $(cat "$work/new-$name.status") (new)"
    failed=1
  fi
  if python3 "$repo/tools/compare_packages.py" "$work/old-$name/$package" "$work/new-$name/$package"; then
    echo "$name: identical apart from time stamps ($(stat -c %s "$work/new-$name/$package") bytes, exit $(cat "$work/new-$name.status"))"
  else
    failed=1
  fi
done
exit "$failed"
