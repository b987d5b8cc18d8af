// Requests to the wizard's server scripts that its own pages did not make: a
// link or a picture of another page (a GET), a form that cannot know the
// session token, and the pages' own kind of request after Cancel. None of them
// may reach the module, whatever the administrator has chosen.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

const DAY = 86400;

// How the request is made, from a second tab of the administrator's browser
// (the answer is read as text, as a page of another site would not see it).
const REQUESTS = [
  { what: "a link to the import (GET)", make: (tab, site, sessid) => send(tab, site, "GET", "import.php?STEP=2&lang=ru&STEP_LENGTH=20") },
  { what: "a link to the loader with the token (GET)", make: (tab, site, sessid) => send(tab, site, "GET", `loader.php?STEP=1&lang=ru&sessid=${sessid}`) },
  { what: "a form post without the token", make: (tab, site, sessid) => send(tab, site, "POST", "import.php", "STEP=2&lang=ru&STEP_LENGTH=20") },
  { what: "a form post with another token", make: (tab, site, sessid) => send(tab, site, "POST", "import.php", `STEP=2&lang=ru&STEP_LENGTH=20&sessid=${"0".repeat(32)}`) },
];

async function send(tab, site, method, script, body) {
  if (!tab.url().startsWith(site.origin)) await tab.goto(`${site.origin}${site.wizardPath}/images/loading.gif`);
  return tab.evaluate(async ({ method, url, body }) => {
    const init = { method };
    if (method === "POST") {
      init.headers = { "Content-Type": "application/x-www-form-urlencoded" };
      init.body = body;
    }
    return (await fetch(url, init)).text();
  }, { method, url: `${site.origin}${site.wizardPath}/scripts/${script}`, body });
}

runTests([{
  name: "ForeignRequestsMidWizardAndAfterCancelChangeNothing",
  timeoutS: 150,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const regionList = site.state("region-list");
    const [loaded, fresh] = regionList.regions;
    site.state("set-module", { regions: [{ code: loaded.code, name: loaded.name, socr: loaded.socr, last_update: regionList.updateTime - DAY }] });
    const page = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");
    const loaderTexts = w.messages(site, "scripts/loader.php");

    // Mid-wizard: the deletion of one region and the load of another are chosen
    // and prepared, the processing page is not open yet.
    await w.walkToPreparation(page, site, async (page) => {
      await page.click(`#delr_${loaded.code}`);
      await page.click(`#updr_${fresh.code}`);
    });
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);
    const sessid = (await page.evaluate(() => sessidParam)).replace(/^sessid=/, "");
    const prepared = w.uploadFiles(site);
    const session = site.state("session");

    const tab = await t.page(site);
    for (const request of REQUESTS) {
      const text = await request.make(tab, site, sessid);
      check(text.includes(importTexts.WZK_IMPORT_ERROR_REQUEST) || text.includes(loaderTexts.WZK_LOADER_ERROR_REQUEST),
        `${request.what}: the answer is the error`);
      checkEqual([], site.state("module-calls"), `${request.what}: the module is not called`);
      checkEqual(prepared, w.uploadFiles(site), `${request.what}: the prepared files stay`);
      checkEqual(session, site.state("session"), `${request.what}: the session stays`);
    }

    // Cancel, then the request the processing page would make, token and all.
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#standin_cancel")]);
    w.checkStep(site, "cancel", "Cancel leads to the cancel page");
    const afterCancel = await send(tab, site, "POST", "import.php", `STEP=2&lang=ru&STEP_LENGTH=20&sessid=${sessid}`);
    check(afterCancel.includes(importTexts.WZK_IMPORT_ERROR_REQUEST), "after Cancel: the answer is the error");
    checkEqual([], site.state("module-calls"), "after Cancel: the module is not called");
    check(!("wzkladr_actions" in site.state("session")), "after Cancel: no chosen action is left in the session");
  },
}]);
