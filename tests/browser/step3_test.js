// The preparation page (step 3) in Chromium: the loader's request chain from
// stage 0 to stage 4 copies the chosen data files to "upload" in the site's
// charset, while the progress bar follows the bytes prepared.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

runTests([{
  name: "ThePreparationRunsFromStage0To4AndFillsTheUploadFolder",
  timeoutS: 150,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const loaderTexts = w.messages(site, "scripts/loader.php");

    const regionList = await w.walkToPreparation(page, site, async (page) => {
      // Nothing is loaded yet: the toggle ticks every region to load.
      await page.click('a[onclick^="CheckAllLoad"]');
    });
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);

    const regions = regionList.regions;
    const { files, lists } = w.preparedFiles(site, regions);
    check(files.length >= 4, "the release has files to prepare");
    const entries = await w.timeline(page);
    const loaded = entries.find((e) => e.kind === "after-load");
    checkEqual({ nextDisabled: true, bar: "0px", waitShown: true }, { nextDisabled: loaded.nextDisabled, bar: loaded.bar, waitShown: loaded.waitShown },
      "once the page has loaded, Next is disabled and the empty bar and the wait indicator show");
    check(/0%$/.test(loaded.waitText), "the wait indicator starts at 0%: " + JSON.stringify(loaded.waitText));

    const requests = w.sends(entries, site, "loader.php");
    const expectedStages = [0, ...files.map(() => 1), ...lists.map((name) => name === "socrbase.csv" ? 2 : 3), 4];
    // Every request carries the page's session token and the id of the run that step 2 made.
    const sessid = (await page.evaluate(() => sessidParam)).replace(/^sessid=/, "");
    check(/^[0-9a-f]{32}$/.test(sessid), "the page carries the session token");
    const RUN_ID = site.state("session").wzkladr_run_id;
    check(/^[0-9a-f]{16}$/.test(RUN_ID), "step 2 made a run id");
    checkEqual(expectedStages.map((stage) => ({ STEP: String(stage), lang: "ru", sessid, RUN_ID })), requests.map((r) => r.params),
      "the chain: stage 0, stage 1 per region file, the lists, stage 4");
    check(requests.every((r) => r.nextDisabled === true), "Next stays disabled while the chain runs");

    // Before each file the bar shows the share of the bytes prepared so far.
    const fullSize = files.reduce((sum, f) => sum + f.size, 0);
    let preparedBytes = 0;
    const widths = [];
    requests.filter((r) => r.params.STEP === "1").forEach((request, i) => {
      const file = files[i];
      const percent = Math.round(preparedBytes / fullSize * 100);
      const region = regions.find((r) => r.code === file.code);
      checkEqual(w.barWidth(percent), request.bar, `bar before ${file.name} (${preparedBytes} of ${fullSize} bytes)`);
      check(request.waitText.startsWith(` ${percent}%, ${loaderTexts.WZK_LOADER_LOADING_REGION}: ${region.name} ${region.socr} (`),
        `progress text before ${file.name}: ${JSON.stringify(request.waitText)}`);
      widths.push(parseInt(request.bar, 10));
      preparedBytes += file.size;
    });
    check(widths.every((width, i) => i === 0 || width >= widths[i - 1]) && widths[widths.length - 1] > widths[0],
      "the bar grows: " + widths.join(", "));

    // After the last region file the bar is gone; stage 4 enables Next.
    const end = entries[entries.length - 1];
    checkEqual({ progress: false, nextDisabled: false, waitShown: false }, { progress: end.progress, nextDisabled: end.nextDisabled, waitShown: end.waitShown },
      "at the end: no bar, no wait indicator, Next enabled");
    check(!(await w.nextDisabled(page)), "Next is enabled");
    const output = await page.textContent("#output");
    check(output.includes(loaderTexts.WZK_LOADER_ALL_LOADED), "the output ends with the all-loaded text: " + output);

    // "upload": the region list (step 1), every prepared file, in UTF-8.
    const expectedNames = ["regions.csv", ...files.map((f) => f.name), ...lists].sort();
    checkEqual([...expectedNames, "run.dat"].sort(), w.uploadFiles(site), "files in upload: the prepared ones and the run of step 2");
    for (const name of expectedNames) w.checkConverted(site, name);
  },
}]);
