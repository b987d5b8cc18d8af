// Answers that never reach the page whole, in Chromium: a connection reset
// after the server did its work, a proxy's 502 before the request reached it,
// a proxy's 504 while the server went on. The page shows the error with the
// button that tries again (Next stays disabled), and trying again goes on from
// the position the server kept: every record reaches the module exactly once.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

// Which request is hit and what happens to it on its way back.
//   reached: the request reaches the server (its work is done) before the answer is lost
const CASES = [
  { name: "ImportPortionCutByAConnectionReset", script: "import.php", stage: "2", nth: 2, reached: true,
    answer: (route) => route.abort("connectionreset"), shown: (t) => t.WZK_STEP3_ERROR_CONNECTION, problem: /ERR_CONNECTION_RESET/ },
  { name: "ImportPortionAnsweredByAProxysBadGateway", script: "import.php", stage: "2", nth: 2, reached: false,
    answer: (route) => route.fulfill({ status: 502, contentType: "text/html", body: "<html><body><h1>502 Bad Gateway</h1></body></html>" }),
    shown: (t) => `${t.WZK_STEP3_ERROR_ANSWER} HTTP 502 502 Bad Gateway`, problem: /\b502\b/ },
  { name: "ImportPortionAnsweredByAProxysGatewayTimeout", script: "import.php", stage: "2", nth: 3, reached: true,
    answer: (route) => route.fulfill({ status: 504, contentType: "text/html", body: "" }),
    shown: (t) => `${t.WZK_STEP3_ERROR_ANSWER} HTTP 504`, problem: /\b504\b/ },
  { name: "PreparationCutByAConnectionReset", script: "loader.php", stage: "1", nth: 1, reached: true,
    answer: (route) => route.abort("connectionreset"), shown: (t) => t.WZK_STEP3_ERROR_CONNECTION, problem: /ERR_CONNECTION_RESET/ },
];

// Hits the nth request of the stage to the script; resolves once it is hit.
async function hitRequest(page, site, c) {
  let seen = 0;
  let hit;
  const hitDone = new Promise((resolve) => { hit = resolve; });
  const url = `${site.origin}${site.wizardPath}/scripts/${c.script}`;
  await page.route(url, async (route) => {
    const params = new URLSearchParams(route.request().postData() || "");
    if (params.get("STEP") !== c.stage || ++seen !== c.nth) return route.continue();
    if (c.reached) await route.fetch();
    await c.answer(route);
    hit();
  });
  return { hitDone, stop: () => page.unroute(url) };
}

runTests(CASES.map((c) => ({
  name: c.name,
  timeoutS: 120,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const wizardTexts = w.messages(site, "wizard.php");
    const importTexts = w.messages(site, "scripts/import.php");

    // The two smallest regions, processed in the order of the region list.
    const { regionList, chosen, lines } = w.twoSmallestRegions(site);

    await w.walkToPreparation(page, site, w.onlyRegions(chosen));
    const hitting = await hitRequest(page, site, c);
    await w.pressNext(page, site, "step3");
    if (c.script === "import.php") {
      await w.waitForNextEnabled(page, 60000);
      await w.pressNext(page, site, "step4");
    }
    await hitting.hitDone;
    await page.waitForSelector("#error_message", { state: "visible", timeout: 60000 });

    const shown = (await page.$eval("#file_message", (box) => box.textContent)).trim();
    check(shown.startsWith(c.shown(wizardTexts)), `the page names what happened: ${JSON.stringify(shown)}`);
    check(!(await page.isVisible("#output")), "the output is hidden");
    check(!(await page.isVisible("#wait_message")), "the wait indicator is gone");
    check(await w.nextDisabled(page), "Next stays disabled");
    const calledBefore = site.state("module-calls").filter((call) => call[0] === "AddEntry").length;
    check(c.script !== "import.php" || !c.reached || calledBefore > 0, "the lost answer's portion fed records");

    await hitting.stop();
    await page.click('#error_message input[type="button"]');
    await w.waitForNextEnabled(page, 60000);
    if (c.script === "loader.php") {
      for (const file of [].concat(...chosen.map(w.regionFiles))) w.checkConverted(site, file.name);
      await w.pressNext(page, site, "step4");
      await w.waitForNextEnabled(page, 60000);
    }
    check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "the output ends with the all-done text");

    checkEqual(w.regionCalls(chosen, lines, regionList.updateTime), site.state("module-calls"), "every record reaches the module once, each region begun and finished once");
    await w.pressNext(page, site, "final");

    // The lost answer was expected (the browser reports it as a failed request and
    // on its console); nothing else may have gone wrong.
    const expectedProblems = page.problems.filter((p) => c.problem.test(p));
    checkEqual(2, expectedProblems.length, "the hit request is the one failed request: " + page.problems.join("; "));
    page.problems.splice(0, page.problems.length, ...page.problems.filter((p) => !expectedProblems.includes(p)));
  },
})));
