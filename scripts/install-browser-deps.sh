#!/usr/bin/env bash
# Installs the browser tests' npm packages, exactly as tests/browser/package-lock.json
# pins them, into tests/browser/node_modules (nothing else is installed; no browser
# is downloaded: the tests drive Debian's Chromium). Does nothing when they are
# already in place.
set -euo pipefail
cd "$(dirname "$0")/../tests/browser"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-browser-deps.sh: node and npm are needed (scripts/install-deps.sh --for-tests installs them)" >&2
  exit 1
fi

# Every package of the lock file installed in its locked version?
if node -e '
  const lock = require("./package-lock.json");
  for (const [where, entry] of Object.entries(lock.packages)) {
    if (!where) continue;
    let installed;
    try { installed = require("./" + where + "/package.json").version; } catch (e) { process.exit(1); }
    if (installed !== entry.version) process.exit(1);
  }' 2>/dev/null; then
  exit 0
fi

echo "Installing the browser tests' npm packages (tests/browser)"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund
