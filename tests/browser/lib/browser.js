// Debian's Chromium, headless, driven by playwright-core; pages reach only the
// test site on 127.0.0.1 and record what the wizard's scripts do.
"use strict";
const tools = require("./tools");
const { installRecorder } = require("./recorder");

const CHROMIUM_ARGS = [
  "--no-sandbox",
  // Containers often have a small /dev/shm.
  "--disable-dev-shm-usage",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--disable-default-apps",
  "--disable-domain-reliability",
  "--disable-client-side-phishing-detection",
  "--no-first-run",
  "--no-default-browser-check",
  "--metrics-recording-only",
  // No name but the loopback address resolves.
  "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
];

async function launchChromium() {
  const { chromium } = tools.playwright();
  return chromium.launch({
    executablePath: tools.chromiumPath(),
    headless: true,
    args: CHROMIUM_ARGS,
    timeout: 60000,
  });
}

// A page for the site: requests to anything but the site's own address are
// refused and reported; script errors, console errors and failed requests are
// collected in page.problems.
async function openPage(browser, site, viewport = { width: 1000, height: 800 }) {
  const context = await browser.newContext({ viewport });
  const problems = [];
  await context.route("**/*", (route) => {
    const url = new URL(route.request().url());
    if (url.origin === site.origin || url.protocol === "data:") return route.continue();
    problems.push("request outside the test site: " + url.href);
    return route.abort("blockedbyclient");
  });
  await context.addInitScript(installRecorder);
  const page = await context.newPage();
  page.setDefaultTimeout(30000);
  page.on("pageerror", (error) => problems.push("script error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push("console error: " + message.text());
  });
  page.on("requestfailed", (request) => {
    if (request.failure() && request.failure().errorText !== "net::ERR_BLOCKED_BY_CLIENT") {
      problems.push(`request failed: ${request.url()} ${request.failure().errorText}`);
    }
  });
  page.on("response", (response) => {
    if (response.status() >= 400) problems.push(`HTTP ${response.status()}: ${response.url()}`);
  });
  page.problems = problems;
  return page;
}

module.exports = { launchChromium, openPage };
