// The tools the browser tests need: Debian's Chromium and playwright-core from
// tests/browser/node_modules (installed by scripts/install-deps.sh --for-tests). A missing
// tool fails the test with a message that says what to install; it never
// skips it.
"use strict";
const fs = require("fs");
const path = require("path");

const BROWSER_TESTS_FOLDER = path.resolve(__dirname, "..");
const REPO_FOLDER = path.resolve(BROWSER_TESTS_FOLDER, "../..");

class MissingTool extends Error {}

function chromiumPath() {
  const file = process.env.KLADR_CHROMIUM || "/usr/bin/chromium";
  try {
    fs.accessSync(file, fs.constants.X_OK);
  } catch (e) {
    throw new MissingTool(
      `Chromium is missing (${file}): install Debian's package "chromium" (scripts/install-deps.sh --for-tests does)`);
  }
  return file;
}

function playwright() {
  try {
    return require(path.join(BROWSER_TESTS_FOLDER, "node_modules", "playwright-core"));
  } catch (e) {
    throw new MissingTool(
      "playwright-core is missing from tests/browser/node_modules: run scripts/install-deps.sh --for-tests " +
      "(or PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --prefix tests/browser)\n" + e.message);
  }
}

function phpPath() {
  return process.env.KLADR_PHP || "php";
}

// The package that kladr-pack writes from the sample release, or null when the
// program is not built (the site then gets the template tree).
function kladrPackPath() {
  const file = process.env.KLADR_PACK;
  if (!file) return null;
  if (!fs.existsSync(file)) throw new MissingTool(`KLADR_PACK names no program: ${file}`);
  return file;
}

module.exports = { BROWSER_TESTS_FOLDER, REPO_FOLDER, MissingTool, chromiumPath, playwright, phpPath, kladrPackPath };
