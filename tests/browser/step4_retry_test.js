// The processing page (step 4) in Chromium when the module fails part-way
// through a file: the error and the try-again button take the place of the
// output, and the button goes on with the first record the module has not
// taken, so that every record reaches it exactly once.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

// Which record of the chosen region's kladr file the module fails on.
const CASES = [
  { name: "TheModuleFailingOnTheFirstRecordOfARegion", failAt: () => 1 },
  { name: "TheModuleFailingOnTheLastRecordOfAFile", failAt: (lines) => lines.length },
];

runTests(CASES.map((c) => ({
  name: c.name,
  timeoutS: 120,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");

    const regionList = site.state("region-list");
    const region = [...regionList.regions].sort((a, b) => a.sizes.reduce((x, y) => x + y) - b.sizes.reduce((x, y) => x + y))[0];
    const lines = {};
    for (const file of w.regionFiles(region)) lines[file.name] = site.state("source-lines", file.name);
    const kladrLines = lines[w.regionFiles(region)[0].name];
    const failAt = c.failAt(kladrLines);

    await w.walkToPreparation(page, site, async (page) => {
      await page.click(`#updr_${region.code}`);
      await page.click("#upds");
      if (await page.isChecked("#updd")) await page.click("#updd");
    });
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);
    site.state("configure", { add_entry_failure: `${region.code}:0:${failAt}` });
    await w.pressNext(page, site, "step4");
    await page.waitForSelector("#error_message", { state: "visible", timeout: 60000 });

    const shown = await page.$eval("#file_message", (box) => box.textContent);
    check(shown.includes(`${importTexts.WZK_IMPORT_ERROR} the module stand-in fails on record ${failAt}`),
      "the page shows the module's failure: " + JSON.stringify(shown));
    check(!(await page.isVisible("#output")), "the output is hidden");
    check(await w.nextDisabled(page), "Next stays disabled after the failure");
    checkEqual(failAt - 1, site.state("module-calls").filter((call) => call[0] === "AddEntry").length,
      "the records before the failing one are taken");

    await page.click('#error_message input[type="button"]');
    await w.waitForNextEnabled(page, 60000);

    const updateTime = regionList.updateTime;
    checkEqual(w.regionCalls([region], lines, updateTime), site.state("module-calls"), "every record reaches the module once, the region is finished once");

    const requests = w.sends(await w.timeline(page), site, "import.php");
    const portions = requests.filter((r) => r.params.STEP === "2");
    check(portions.length >= 2, "try again asked for the failed portion again");
    check(requests.every((r) => /^[0-9a-f]{32}$/.test(r.params.sessid)), "every request carries the session token");
    checkEqual([true, false, false],
      await page.evaluate(() => ["output", "error_message", "file_message"].map((id) => getComputedStyle(document.getElementById(id)).display !== "none")),
      "output shown again, error hidden");
    check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "the output ends with the all-done text");
    await w.pressNext(page, site, "final");
  },
})));
