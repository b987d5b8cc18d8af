// An answer that never comes, in Chromium: a portion of the import reaches the
// server, which does its work, and its answer is held back on the way (a proxy
// that keeps the connection open). The page's watchdog gives up on it (three
// step lengths and a minute: 63 seconds for portions of 1 second), shows the
// error with the button that tries again and Cancel beside Next; trying again
// goes on from the position the server kept, and every record reaches the
// module exactly once.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

runTests([{
  name: "APortionWhoseAnswerNeverComesIsGivenUpAndTriedAgain",
  timeoutS: 260,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const wizardTexts = w.messages(site, "wizard.php");
    const importTexts = w.messages(site, "scripts/import.php");

    // The two smallest regions, processed in the order of the region list.
    const { regionList, chosen, lines } = w.twoSmallestRegions(site);

    await w.walkToPreparation(page, site, w.onlyRegions(chosen), 1);
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);

    // The second portion's request reaches the server; its answer is kept from the page.
    const url = `${site.origin}${site.wizardPath}/scripts/import.php`;
    let portions = 0;
    let held;
    const answerHeld = new Promise((resolve) => { held = resolve; });
    await page.route(url, async (route) => {
      const params = new URLSearchParams(route.request().postData() || "");
      if (params.get("STEP") !== "2" || ++portions !== 2) return route.continue();
      const response = await route.fetch();
      held(await response.text());
    });
    await w.pressNext(page, site, "step4");
    const heldAnswer = await answerHeld;
    check(heldAnswer.includes("<!--wzkladr-answer-end-->"), "the server answered the held request in full");
    const fedBefore = site.state("module-calls").filter((call) => call[0] === "AddEntry").length;
    check(fedBefore > 0, "the held portion fed records");

    await page.waitForSelector("#error_message", { state: "visible", timeout: 200000 });
    const shown = (await page.$eval("#file_message", (box) => box.textContent)).trim();
    checkEqual(`${wizardTexts.WZK_STEP3_ERROR_TIMEOUT} 63`, shown, "the page says the server did not answer in time");
    checkEqual(wizardTexts.WZK_STEP3_ERROR_TRY, await page.getAttribute('#error_message input[type="button"]', "value"), "with the try-again button");
    check(!(await page.isVisible("#wait_message")), "the wait indicator is gone");
    check(await w.nextDisabled(page), "Next stays disabled");
    check(await page.isVisible("#standin_cancel"), "Cancel is offered as the way out");
    checkEqual(fedBefore, site.state("module-calls").filter((call) => call[0] === "AddEntry").length,
      "nothing more was fed while the page waited");

    await page.unroute(url);
    const failedAt = (await w.timeline(page)).length;
    await page.click('#error_message input[type="button"]');
    await w.waitForNextEnabled(page, 60000);
    check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "the output ends with the all-done text");
    const retried = w.sends((await w.timeline(page)).slice(failedAt), site, "import.php");
    checkEqual("2", retried[0].params.STEP, "try again sends the portion again");

    checkEqual(w.regionCalls(chosen, lines, regionList.updateTime), site.state("module-calls"), "every record reaches the module once, each region begun and finished once");
    await w.pressNext(page, site, "final");

    // The request given up on is the one the browser reports as aborted; nothing else may have gone wrong.
    const expectedProblems = page.problems.filter((p) => p.includes("/scripts/import.php net::ERR_ABORTED"));
    checkEqual(1, expectedProblems.length, "the held request is the one failed request: " + page.problems.join("; "));
    page.problems.splice(0, page.problems.length, ...page.problems.filter((p) => !expectedProblems.includes(p)));
  },
}]);
