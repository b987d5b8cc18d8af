// A small runner for the browser tests: cases run one after another, each
// within its time limit; whatever a case opened (sites, web servers, browsers)
// is closed after it, pass or fail; the whole file has a time limit of its own.
// A case also fails when a page it opened met script errors or requests that
// failed, or when PHP reported anything on a site it made.
"use strict";
const util = require("util");
const tools = require("./tools");
const processes = require("./processes");
const { TestSite } = require("./site");
const { launchChromium, openPage } = require("./browser");

class CheckFailed extends Error {}

function show(value) {
  return util.inspect(value, { depth: 6, breakLength: 120, maxArrayLength: 300, maxStringLength: 2000 });
}

function check(condition, what) {
  if (!condition) throw new CheckFailed(what);
}

function checkEqual(expected, actual, what) {
  if (!util.isDeepStrictEqual(expected, actual)) {
    throw new CheckFailed(`${what}\n      expected: ${show(expected)}\n      actual:   ${show(actual)}`);
  }
}

function withTimeout(promise, ms, what) {
  let timer;
  return Promise.race([
    promise,
    new Promise((_, reject) => {
      timer = setTimeout(() => reject(new CheckFailed(`${what} did not end within ${ms / 1000} s`)), ms);
    }),
  ]).finally(() => clearTimeout(timer));
}

// One browser for all cases of a file; each case has pages of its own.
let sharedBrowser = null;

// What a case can open; all of it is closed by the runner.
class CaseContext {
  constructor() {
    this.cleanups = [];
    this.sites = [];
    this.pages = [];
  }

  // A site with the wizard, its web server started.
  async site(settings) {
    const site = new TestSite(settings, this.cleanups);
    this.cleanups.push(() => site.stop());
    await site.start();
    this.sites.push(site);
    return site;
  }

  async page(site, viewport) {
    if (!sharedBrowser) sharedBrowser = await launchChromium();
    const page = await openPage(sharedBrowser, site, viewport);
    this.cleanups.push(() => page.context().close());
    this.pages.push(page);
    return page;
  }

  problems() {
    const problems = [];
    for (const page of this.pages) problems.push(...page.problems);
    for (const site of this.sites) problems.push(...site.problems());
    return problems;
  }

  async close() {
    for (const cleanup of this.cleanups.reverse()) {
      try {
        await withTimeout(Promise.resolve().then(cleanup), 15000, "closing");
      } catch (e) {
        console.log("    while closing: " + e.message);
      }
    }
  }
}

// cases: [{ name, timeoutS, body: async (context) => {} }]
async function runTests(cases, { fileTimeoutS = 280 } = {}) {
  const watchdog = setTimeout(() => {
    console.log(`[  FAILED  ] the tests did not end within ${fileTimeoutS} s`);
    processes.killAllNow();
    process.exit(1);
  }, fileTimeoutS * 1000);
  watchdog.unref();

  const filter = process.env.BROWSER_TEST_FILTER || "";
  let passed = 0;
  let failed = 0;
  for (const testCase of cases) {
    if (filter && !testCase.name.includes(filter)) continue;
    const started = Date.now();
    const context = new CaseContext();
    let error = null;
    try {
      await withTimeout(testCase.body(context), (testCase.timeoutS || 120) * 1000, testCase.name);
      const problems = context.problems();
      if (problems.length) throw new CheckFailed("problems on the way:\n      " + problems.join("\n      "));
    } catch (e) {
      error = e;
    }
    await context.close();
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    if (error) {
      failed++;
      const text = error instanceof CheckFailed || error instanceof tools.MissingTool ? error.message : error.stack;
      console.log(`[  FAILED  ] ${testCase.name} (${seconds} s)\n    ${String(text).replace(/\n/g, "\n    ")}`);
    } else {
      passed++;
      console.log(`[       OK ] ${testCase.name} (${seconds} s)`);
    }
  }
  if (sharedBrowser) {
    await withTimeout(sharedBrowser.close(), 15000, "closing the browser").catch((e) => console.log("    " + e.message));
  }
  clearTimeout(watchdog);
  console.log(`${passed} passed, ${failed} failed`);
  if (passed + failed === 0) {
    console.log("no case was run");
    process.exit(1);
  }
  process.exit(failed ? 1 : 0);
}

module.exports = { runTests, check, checkEqual, CheckFailed, show };
