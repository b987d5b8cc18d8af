// The processing page of one run left open with an error while the wizard is
// started again in another tab: its "try again" after the new run's choice acts
// on nothing and says so, and the new run goes on untouched.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

runTests([{
  name: "TheOldPagesTryAgainAfterANewRunChangesNothing",
  timeoutS: 150,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");
    const regionList = site.state("region-list");
    const [first, second] = regionList.regions;
    const choose = (region) => async (page) => {
      await page.click(`#updr_${region.code}`);
      if (await page.isChecked("#upds")) await page.click("#upds");
      if (await page.isChecked("#updd")) await page.click("#updd");
    };

    // The first run's portion never reaches the server (a proxy's 502): no region is begun.
    await w.walkToPreparation(page, site, choose(first));
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);
    const url = `${site.origin}${site.wizardPath}/scripts/import.php`;
    await page.route(url, (route) => (new URLSearchParams(route.request().postData() || "").get("STEP") === "2"
      ? route.fulfill({ status: 502, contentType: "text/html", body: "Bad Gateway" }) : route.continue()));
    await w.pressNext(page, site, "step4");
    await page.waitForSelector("#error_message", { state: "visible", timeout: 60000 });
    await page.unroute(url);
    const oldRun = await page.evaluate(() => runId);
    checkEqual([], site.state("module-calls"), "nothing reached the module");

    // A new run in another tab, up to its parameters.
    const tab = await t.page(site);
    await w.walkToPreparation(tab, site, choose(second));
    const session = site.state("session");
    check(session.wzkladr_run_id && session.wzkladr_run_id !== oldRun, "the new run has an id of its own");

    await page.click('#error_message input[type="button"]');
    await page.waitForFunction(() => /\S/.test(document.getElementById("file_message").textContent)
      && document.getElementById("error_message").style.display !== "none" && document.getElementById("wait_message").style.display === "none",
    null, { timeout: 60000, polling: 100 });
    const shown = await page.$eval("#file_message", (box) => box.textContent);
    check(shown.includes(importTexts.WZK_IMPORT_ERROR_REQUEST), "the old page is told its request is not of the running wizard: " + JSON.stringify(shown));
    const retries = w.sends(await w.timeline(page), site, "import.php").filter((r) => r.params.STEP === "2");
    checkEqual(oldRun, retries[retries.length - 1].params.RUN_ID, "try again sent the old run's id");
    checkEqual([], site.state("module-calls"), "the module is not called");
    checkEqual(session, site.state("session"), "the new run's choice stays as it was");
    check(await w.nextDisabled(page), "Next stays disabled on the old page");

    // The new run goes on and completes.
    await w.pressNext(tab, site, "step3");
    await w.waitForNextEnabled(tab, 60000);
    await w.pressNext(tab, site, "step4");
    await w.waitForNextEnabled(tab, 60000);
    checkEqual(["StartUpdate", "FinishUpdate"], site.state("module-calls").map((c) => c[0]).filter((n) => n !== "AddEntry"),
      "the new run's region is begun and finished once");
    check(site.state("module-calls").every((c) => c[1] === second.code), "only the new run's region reaches the module");

    // The proxy's 502 was expected (a failed response and the browser's console line about it).
    const expected = page.problems.filter((p) => /\b502\b/.test(p));
    checkEqual(2, expected.length, "the 502 is the one failed request: " + page.problems.join("; "));
    page.problems.splice(0, page.problems.length, ...page.problems.filter((p) => !expected.includes(p)));
  },
}]);
