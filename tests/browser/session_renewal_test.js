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

    // The two smallest regions, processed in the order of the region list.
    const { regionList, chosen, lines } = w.twoSmallestRegions(site);

    await w.walkToPreparation(page, site, w.onlyRegions(chosen));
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

    checkEqual(w.regionCalls(chosen, lines, regionList.updateTime), site.state("module-calls"), "every record reaches the module once, each region begun and finished once");
    await w.pressNext(page, site, "final");
  },
}]);
