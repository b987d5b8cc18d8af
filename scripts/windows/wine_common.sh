# What the Wine test scripts share. Sourced after `set -euo pipefail`.

started=$SECONDS
step() { echo "== [$((SECONDS - started)) s] $*"; }

# A fresh work folder (mktemp template $1) with its own Wine prefix in $work;
# the Wine server is stopped and the folder removed when the script ends.
make_wine_work_folder() {
  work="$(mktemp -d "$1")"
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  trap 'timeout 30 /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
}

# The Windows path of a Unix path: Wine's drive Z: is the Unix root.
windows_path() {
  local p="$1"
  printf 'Z:%s' "${p//\//\\}"
}
