// The processing page (step 4) in Chromium with portions of 1 second: a file
// that takes several portions is read on across requests, the progress text
// shows how much of it is done, and the module receives every line of the
// chosen regions and of the two lists exactly once, in order.
"use strict";
const fs = require("fs");
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

// The longest file of the chosen regions should take this long, so that it
// needs several portions of a second.
const LONGEST_FILE_MS = 3500;

runTests([{
  name: "PortionsOfOneSecondFeedEveryLineToTheModuleOnce",
  timeoutS: 200,
  body: async (t) => {
    const site = await t.site(w.SITE_SETTINGS);
    const page = await t.page(site);
    const importTexts = w.messages(site, "scripts/import.php");

    // The largest region of the release and the smallest one.
    const { regionList, bySize } = w.regionsBySize(site);
    const chosenCodes = [bySize[bySize.length - 1].code, bySize[0].code];
    const { chosen, lines } = w.chosenRegions(site, regionList, chosenCodes);
    const longest = Math.max(...Object.values(lines).map((l) => l.length));
    const entryDelayMs = Math.min(1000, Math.max(5, Math.ceil(LONGEST_FILE_MS / longest)));
    site.state("configure", { add_entry_delay_ms: entryDelayMs });

    await w.walkToPreparation(page, site, async (page) => {
      for (const code of chosenCodes) await page.click(`#updr_${code}`);
    }, 1);
    await w.pressNext(page, site, "step3");
    await w.waitForNextEnabled(page, 60000);
    await w.pressNext(page, site, "step4");
    await w.waitForNextEnabled(page, 150000);

    const session = site.state("session");
    const files = [].concat(...chosen.map(w.regionFiles));
    const lists = [];
    if (session.wzkladr_update_socrbase) lists.push("socrbase.csv");
    if (session.wzkladr_update_deleted) lists.push("deleted_regions.csv");

    const entries = await w.timeline(page);
    const loaded = entries.find((e) => e.kind === "after-load");
    check(loaded.nextDisabled === true, "once the page has loaded, Next is disabled");
    const requests = w.sends(entries, site, "import.php");
    const stages = requests.map((r) => Number(r.params.STEP));
    const portions = stages.filter((s) => s === 2).length;
    checkEqual([0, 1, ...Array(portions).fill(2), ...lists.map((name) => name === "socrbase.csv" ? 3 : 4), 5], stages,
      "the chain: stages 0 and 1, the portions, the lists, stage 5");
    check(requests.every((r) => r.params.STEP_LENGTH === "1" && r.params.lang === "ru"), "every request asks for portions of 1 second");
    check(portions > files.length, `some file took several portions (${portions} portions for ${files.length} files)`);

    // Each portion's request shows the total share done and the action's progress:
    // " P% <total>, <installing region>: <name>\n <action> N <from> M[ (Q%)]".
    const pattern = /^ {2}(\d+)% ([^\n]*)\n (.*?)(?: \((\d+)%\))?$/;
    const shown = requests.filter((r) => r.params.STEP === "2").map((r) => {
      const m = pattern.exec(r.waitText);
      check(m, "progress text of a portion: " + JSON.stringify(r.waitText));
      checkEqual(w.barWidth(Number(m[1])), r.bar, "bar of a portion: " + JSON.stringify(r.waitText));
      return { total: Number(m[1]), action: m[2] + " / " + m[3], part: m[4] === undefined ? null : Number(m[4]) };
    });
    check(shown.every((s, i) => i === 0 || s.total >= shown[i - 1].total), "the total share never falls: " + shown.map((s) => s.total));
    const partial = shown.filter((s) => s.part !== null);
    check(partial.length >= 2, "the progress text shows partly done files: " + JSON.stringify(shown));
    check(partial.every((s) => s.part >= 1 && s.part <= 100), "a partial share is a percentage");
    // Within one file the share done grows from portion to portion.
    for (let i = 1; i < shown.length; i++) {
      if (shown[i].part !== null && shown[i - 1].part !== null && shown[i].action === shown[i - 1].action) {
        check(shown[i].part > shown[i - 1].part, `the file's share grows: ${shown[i - 1].part}% then ${shown[i].part}%`);
      }
    }
    check(shown.every((s) => s.action.startsWith(`${importTexts.WZK_IMPORT_TOTAL}, ${importTexts.WZK_IMPORT_INSTALLING_REGION}: `)),
      "the first line names the region being installed");

    // Every line exactly once, in the order of the regions, their files and the lists.
    const updateTime = regionList.updateTime;
    const expected = w.regionCalls(chosen, lines, updateTime);
    if (lists.includes("socrbase.csv")) {
      expected.push(["CleanSocrbase"]);
      for (const fields of site.state("source-lines", "socrbase.csv")) expected.push(["AddSocrbaseEntry", fields]);
    }
    if (lists.includes("deleted_regions.csv")) {
      expected.push(["StartUpdateDeletedRegions"]);
      for (const fields of site.state("source-lines", "deleted_regions.csv")) expected.push(["AddDeletedRegionEntry", fields, updateTime]);
      expected.push(["FinishUpdateDeletedRegions"]);
    }
    const calls = site.state("module-calls");
    checkEqual(expected.length, calls.length, "number of calls the module received");
    checkEqual(expected, calls, "calls the module received");

    // A portion that went on with a file says so in the import's log.
    const log = fs.readFileSync(`${site.wizardFolder}/scripts/log.txt`, "utf8");
    checkEqual(partial.length, (log.match(/\(continued from position \d+\)/g) || []).length,
      "portions that went on with a file, in the import's log");

    const end = entries[entries.length - 1];
    checkEqual({ progress: false, nextDisabled: false, waitShown: false }, { progress: end.progress, nextDisabled: end.nextDisabled, waitShown: end.waitShown },
      "at the end: no bar, no wait indicator, Next enabled");
    check((await page.textContent("#output")).includes(importTexts.WZK_IMPORT_ALL_DONE), "the output ends with the all-done text");
    checkEqual(["progress.dat", "run.dat"], w.uploadFiles(site), "the import used up every prepared file; only its position and its run are left");

    await w.pressNext(page, site, "final");
  },
}]);
