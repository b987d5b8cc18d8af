// Two tabs on the processing page (step 4) of one run, in Chromium, on a web
// server that serves two requests at once and a session store without locks:
// while the first tab's portion is inside the module, the second tab's requests
// find the upload folder held and are sent again by the page; then both chains
// run side by side to the end, and every record reaches the module exactly once.
"use strict";
const fs = require("fs");
const path = require("path");
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

// Resolves once the file exists (the stand-in's module writes it when it stops).
async function fileAppears(file, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  while (!fs.existsSync(file)) {
    if (Date.now() > deadline) throw new Error(`${file} did not appear`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

runTests([{
  name: "TwoTabsOnTheProcessingPageFeedEveryRecordOnce",
  timeoutS: 200,
  body: async (t) => {
    const site = await t.site({ ...w.SITE_SETTINGS, session_store: "unlocked", server_workers: 2 });
    const stateFolder = path.join(site.root, "bitrix", "standin", "state");
    const first = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");

    // The two smallest regions, processed in the order of the region list.
    const { regionList, chosen, lines } = w.twoSmallestRegions(site);
    check(lines[w.regionFiles(chosen[0])[0].name].length >= 2, "the first region's first file has two records");

    await w.walkToPreparation(first, site, w.onlyRegions(chosen));
    await w.pressNext(first, site, "step3");
    await w.waitForNextEnabled(first, 60000);

    // The first tab's portion stops inside the module before the second record.
    site.state("configure", { add_entry_pause: `${chosen[0].code}:0:2` });
    await w.pressNext(first, site, "step4");
    await fileAppears(path.join(stateFolder, "paused.flag"), 60000);

    // The second tab opens the processing page of the same run; its first request
    // finds the folder held and is sent again.
    const second = await t.page(site);
    await w.showAgain(second, site);
    w.checkStep(site, "step4", "the second tab shows the processing page");
    await second.waitForFunction((url) => (window.__wizardTimeline || []).filter((e) => e.kind === "send" && e.url === url).length >= 2,
      `${site.wizardPath}/scripts/import.php`, { timeout: 60000, polling: 100 });
    const secondSends = w.sends(await w.timeline(second), site, "import.php");
    checkEqual(secondSends[0].params, secondSends[1].params, "the second tab sent its first request again, the same");
    checkEqual([["StartUpdate", chosen[0].code], ["AddEntry", chosen[0].code, 0, lines[w.regionFiles(chosen[0])[0].name][0]]],
      site.state("module-calls"), "meanwhile the module got nothing more");

    site.state("configure", { add_entry_pause: "" });
    fs.writeFileSync(path.join(stateFolder, "resume.flag"), "");
    await Promise.all([w.waitForNextEnabled(first, 150000), w.waitForNextEnabled(second, 150000)]);

    for (const page of [first, second]) {
      check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "each tab ends with the all-done text");
    }
    const portions = [first, second].map(async (page) => w.sends(await w.timeline(page), site, "import.php").filter((r) => r.params.STEP === "2").length);
    check((await Promise.all(portions)).every((n) => n > 0), "both tabs sent portions");

    checkEqual(w.regionCalls(chosen, lines, regionList.updateTime), site.state("module-calls"), "every record reaches the module once, each region begun and finished once");
  },
}]);
