// The CMS renews the session's id, and with it the session token, in the middle
// of the import, in Chromium: the answer of the renewing request hands the page
// the new token, the requests that follow send it, and the processing goes on
// to the end with every record fed exactly once.
"use strict";
const fs = require("fs");
const path = require("path");
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

runTests([{
  name: "ARenewedSessionIdReachesThePageAndTheImportGoesOn",
  timeoutS: 150,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");

    const regionList = site.state("region-list");
    const bySize = [...regionList.regions].sort((a, b) => a.sizes.reduce((x, y) => x + y) - b.sizes.reduce((x, y) => x + y));
    const chosenCodes = bySize.slice(0, 2).map((r) => r.code);
    const chosen = regionList.regions.filter((r) => chosenCodes.includes(r.code));
    const lines = {};
    for (const file of [].concat(...chosen.map(w.regionFiles))) lines[file.name] = site.state("source-lines", file.name);

    await w.walkToPreparation(page, site, async (page) => {
      for (const region of chosen) await page.click(`#updr_${region.code}`);
      if (await page.isChecked("#upds")) await page.click("#upds");
      if (await page.isChecked("#updd")) await page.click("#updd");
    });
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);

    // Four requests after this one pass (the processing page, stages 0 and 1, the
    // first region's begin); the fifth, the first portion of records, renews the id.
    fs.writeFileSync(path.join(site.root, "bitrix", "standin", "state", "renew_session_id"), "4");
    await w.pressNext(page, site, "step4");
    await w.waitForNextEnabled(page, 60000);
    check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "the output ends with the all-done text");
    check(!(await page.isVisible("#error_message")), "no error was shown");

    checkEqual([`${site.wizardPath}/scripts/import.php`], site.state("records", "session_id_renewals"), "an import request renewed the id once");
    const sends = w.sends(await w.timeline(page), site, "import.php");
    checkEqual(["0", "1", "2", "2"], sends.slice(0, 4).map((r) => r.params.STEP), "the renewing request is the first portion of records");
    const oldToken = sends[0].params.sessid;
    const newToken = sends[4].params.sessid;
    check(typeof newToken === "string" && newToken !== oldToken, "the requests after the renewal send another token");
    checkEqual([...Array(4).fill(oldToken), ...Array(sends.length - 4).fill(newToken)], sends.map((r) => r.params.sessid),
      "every request after the renewing one sends the renewed session's token");

    const expected = [];
    for (const region of chosen) {
      expected.push(["StartUpdate", region.code]);
      for (const file of w.regionFiles(region)) {
        for (const fields of lines[file.name]) expected.push(["AddEntry", region.code, file.index, fields]);
      }
      expected.push(["FinishUpdate", region.code, region.line, regionList.updateTime]);
    }
    checkEqual(expected, site.state("module-calls"), "every record reaches the module once, each region begun and finished once");
    await w.pressNext(page, site, "final");
  },
}]);
