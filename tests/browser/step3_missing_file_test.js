// The preparation page (step 3) in Chromium when a data file of the package is
// missing: the red file error and the try-again button take the place of the
// output; once the file is back, the button goes on from the failed file and
// the chain completes.
"use strict";
const fs = require("fs");
const path = require("path");
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

function mtimes(site, names) {
  const times = {};
  for (const name of names) times[name] = fs.statSync(site.uploadFile(name)).mtimeMs;
  return times;
}

runTests([{
  name: "TryAgainGoesOnFromTheMissingFileOnceItIsBack",
  timeoutS: 150,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const loaderTexts = w.messages(site, "scripts/loader.php");

    const regionList = await w.walkToPreparation(page, site, async (page) => {
      await page.click('a[onclick^="CheckAllLoad"]');
    });
    const { files, lists } = w.preparedFiles(site, regionList.regions);
    // A file in the middle of the list, of a region that has files before it.
    const failed = Math.floor(files.length / 2);
    const missing = files[failed];
    check(failed > 0 && missing.size > 0, "the release has a file in the middle with data");
    const aside = path.join(site.folder, missing.name + ".aside");
    fs.renameSync(site.sourceFile(missing.name), aside);

    await w.pressNext(page, site, "step3");
    await page.waitForSelector("#error_message", { state: "visible", timeout: 60000 });

    const fileMessage = await page.$eval("#file_message", (box) => ({
      shown: getComputedStyle(box).display !== "none",
      text: box.textContent,
      red: [...box.querySelectorAll("div")].some((div) => getComputedStyle(div).color === "rgb(255, 0, 0)"),
    }));
    checkEqual({ shown: true, text: `${loaderTexts.WZK_LOADER_FILE_ERROR} ${missing.name}`, red: true }, fileMessage,
      "the file error names the missing file in red");
    check(!(await page.isVisible("#output")), "the output is hidden");
    check(await page.isVisible('#error_message input[type="button"]'), "the try-again button shows");
    check(await w.nextDisabled(page), "Next stays disabled after the error");

    // The files before the missing one are prepared, none after it.
    const before = files.slice(0, failed).map((f) => f.name);
    checkEqual(["regions.csv", "run.dat", ...before].sort(), w.uploadFiles(site), "upload after the error");
    const timesBefore = mtimes(site, before);
    const failedAt = (await w.timeline(page)).length;

    // Pressing the button with the file still missing shows the same error again.
    await page.click('#error_message input[type="button"]');
    await page.waitForFunction((count) => window.__wizardTimeline.length > count
      && getComputedStyle(document.getElementById("error_message")).display !== "none", failedAt, { timeout: 30000 });
    const againAt = (await w.timeline(page)).length;
    checkEqual(["regions.csv", "run.dat", ...before].sort(), w.uploadFiles(site), "upload after a second try without the file");

    fs.renameSync(aside, site.sourceFile(missing.name));
    await page.click('#error_message input[type="button"]');
    await w.waitForNextEnabled(page, 60000);

    const entries = await w.timeline(page);
    const requests = w.sends(entries, site, "loader.php");
    const firstTry = w.sends(entries.slice(0, failedAt), site, "loader.php");
    const secondTry = w.sends(entries.slice(failedAt, againAt), site, "loader.php");
    const lastTry = w.sends(entries.slice(againAt), site, "loader.php");
    checkEqual([0, ...files.slice(0, failed + 1).map(() => 1)].map(String), firstTry.map((r) => r.params.STEP),
      "the chain stops at the missing file");
    const failedRequest = firstTry[firstTry.length - 1];
    for (const retry of [secondTry, lastTry]) {
      checkEqual({ STEP: "1", lang: "ru", sessid: requests[0].params.sessid, RUN_ID: requests[0].params.RUN_ID }, retry[0].params,
        "try again repeats stage 1");
      checkEqual([failedRequest.bar, failedRequest.waitText], [retry[0].bar, retry[0].waitText],
        "with the progress of the failed file");
    }
    checkEqual(1, secondTry.length, "without the file the second try stops at once");
    checkEqual([...files.slice(failed).map(() => 1), ...lists.map((name) => name === "socrbase.csv" ? 2 : 3), 4].map(String),
      lastTry.map((r) => r.params.STEP), "after the file is back the chain goes on from it to stage 4");
    check(requests.every((r) => r.nextDisabled === true), "Next stays disabled while the chain runs");

    const shown = await page.evaluate(() => ["output", "error_message", "file_message"].map((id) => getComputedStyle(document.getElementById(id)).display !== "none"));
    checkEqual([true, false, false], shown, "output shown again, error and file message hidden");
    check(!(await w.nextDisabled(page)), "Next is enabled at the end");
    check((await page.textContent("#output")).includes(loaderTexts.WZK_LOADER_ALL_LOADED), "the output ends with the all-loaded text");

    const expectedNames = ["regions.csv", ...files.map((f) => f.name), ...lists].sort();
    checkEqual([...expectedNames, "run.dat"].sort(), w.uploadFiles(site), "files in upload: the prepared ones and the run of step 2");
    for (const name of expectedNames) w.checkConverted(site, name);
    checkEqual(timesBefore, mtimes(site, before), "the files prepared before the error are not prepared again");
  },
}]);
