// Takes the README's pictures of the wizard in Chromium, on the browser tests'
// site (the package the program writes from the sample release):
//   docs/wizard-step2.png  the region choice, with regions in all three states
//   docs/wizard-step4.png  the processing, a region's file partly done
//   node tests/browser/screenshots.js [OUTPUT_FOLDER]     (default: docs/)
// KLADR_PACK names the program (default: build/kladr-pack); without it the
// site gets the wizard's template tree and the PHP tests' small release.
"use strict";
const fs = require("fs");
const path = require("path");
const tools = require("./lib/tools");
const processes = require("./lib/processes");
const { TestSite } = require("./lib/site");
const { launchChromium, openPage } = require("./lib/browser");
const w = require("./lib/wizard");

const VIEWPORT = { width: 940, height: 600 };

async function withSite(cleanups, settings) {
  const site = new TestSite(settings, cleanups);
  cleanups.push(() => site.stop());
  await site.start();
  return site;
}

async function step2Picture(browser, cleanups, file) {
  const site = await withSite(cleanups, w.SITE_SETTINGS);
  const { updateTime, regions } = site.state("region-list");
  // Loaded, needing an update, not loaded; and one region the release no longer has.
  const moduleRegions = regions.slice(0, 3).map((r, i) => ({ code: r.code, name: r.name, socr: r.socr, last_update: i === 0 ? updateTime : updateTime - 86400 }));
  moduleRegions.push({ code: "80", name: "Агинский Бурятский", socr: "АО", last_update: updateTime - 86400 });
  site.state("set-module", { regions: moduleRegions, socrbase: [["1", "г", "Город", "103"]] });
  const page = await openPage(browser, site, VIEWPORT);
  cleanups.push(() => page.context().close());
  await w.openWizard(page, site);
  await w.pressNext(page, site, "step2");
  await page.click('a[onclick^="CheckAllLoad"]');
  await page.click('a[onclick^="CheckAllUpdate"]');
  await page.locator("form").screenshot({ path: file });
}

async function step4Picture(browser, cleanups, file) {
  const site = await withSite(cleanups, { ...w.SITE_SETTINGS, add_entry_delay_ms: 40 });
  const page = await openPage(browser, site, VIEWPORT);
  cleanups.push(() => page.context().close());
  const regionList = await w.walkToPreparation(page, site, async (page) => {
    await page.click('a[onclick^="CheckAllLoad"]');
  }, 1);
  await w.pressNext(page, site, "step3");
  await w.waitForNextEnabled(page, 60000);
  await w.pressNext(page, site, "step4");
  // A file of the largest region partly done.
  const total = (r) => r.sizes.reduce((a, b) => a + b, 0);
  const largest = regionList.regions.reduce((a, b) => (total(b) > total(a) ? b : a));
  await page.waitForFunction((name) => {
    const text = document.getElementById("wait_message").textContent;
    return text.includes(name) && /\(\d+%\)$/.test(text);
  }, `${largest.name} ${largest.socr}`, { timeout: 120000, polling: 50 });
  await page.locator("form").screenshot({ path: file });
}

async function main() {
  const output = path.resolve(process.argv[2] || path.join(tools.REPO_FOLDER, "docs"));
  if (!process.env.KLADR_PACK) {
    const built = path.join(tools.REPO_FOLDER, "build", "kladr-pack");
    if (fs.existsSync(built)) process.env.KLADR_PACK = built;
  }
  const cleanups = [];
  const browser = await launchChromium();
  try {
    await step2Picture(browser, cleanups, path.join(output, "wizard-step2.png"));
    await step4Picture(browser, cleanups, path.join(output, "wizard-step4.png"));
    console.log("written: " + ["wizard-step2.png", "wizard-step4.png"].map((name) => path.join(output, name)).join(", "));
  } finally {
    for (const cleanup of cleanups.reverse()) await cleanup();
    await browser.close();
  }
}

const watchdog = setTimeout(() => {
  console.error("screenshots.js did not end within 5 minutes");
  processes.killAllNow();
  process.exit(1);
}, 300000);
watchdog.unref();
main().catch((e) => {
  console.error(e.stack || e);
  process.exit(1);
});
