// The region choice page (step 2) in Chromium, on a site whose module holds
// regions in all three states (not loaded, loaded, needs an update) and one
// region the release no longer has: the rows, the three toggles of the
// header, the two click functions of the boxes, and the choice that the form
// takes to the wizard.
"use strict";
const { runTests, check, checkEqual } = require("./lib/runner");
const w = require("./lib/wizard");

const DAY = 86400;

// The first region of the release is loaded, the next two need an update, the
// others are not loaded; one more region of the module is not in the release.
async function openChoicePage(t) {
  const site = await t.site(w.SITE_SETTINGS);
  const regionList = site.state("region-list");
  const regions = regionList.regions;
  check(regions.length >= 4, "the release has at least four regions");
  const status = {};
  const moduleRegions = [];
  regions.forEach((region, i) => {
    status[region.code] = i === 0 ? 2 : i <= 2 ? 3 : 1;
    if (status[region.code] !== 1) {
      moduleRegions.push({ code: region.code, name: region.name, socr: region.socr,
        last_update: status[region.code] === 2 ? regionList.updateTime : regionList.updateTime - DAY });
    }
  });
  const gone = ["99", "98", "97", "96"].find((code) => !(code in status));
  moduleRegions.push({ code: gone, name: "Исчезнувшая", socr: "обл", last_update: regionList.updateTime - DAY });
  site.state("set-module", { regions: moduleRegions, socrbase: [["1", "г", "Город", "103"]] });

  const page = await t.page(site);
  await w.openWizard(page, site);
  await w.pressNext(page, site, "step2");
  const codes = (state) => regions.filter((r) => status[r.code] === state).map((r) => r.code);
  return { site, page, regions, status, gone, loaded: codes(2), outdated: codes(3), fresh: codes(1) };
}

// Every check box of the region table: id => ticked.
async function boxes(page) {
  return page.$$eval("table.inr input[type=checkbox]", (inputs) => Object.fromEntries(inputs.map((i) => [i.id, i.checked])));
}

function allUnticked(regions) {
  const state = {};
  for (const r of regions) {
    state["updr_" + r.code] = false;
    state["delr_" + r.code] = false;
  }
  return state;
}

function set(state, prefix, codes, value) {
  for (const code of codes) state[prefix + code] = value;
  return state;
}

async function toggle(page, name) {
  await page.click(`table.inr a[onclick^="${name}"]`);
}

runTests([
  {
    name: "EachRowShowsItsStateAndTheBoxesItOffers",
    body: async (t) => {
      const { site, page, regions, status, gone } = await openChoicePage(t);
      const texts = w.messages(site, "wizard.php");
      const statusText = { 1: texts.WZK_STEP2_STATUS1, 2: texts.WZK_STEP2_STATUS2, 3: texts.WZK_STEP2_STATUS3 };
      const colour = { 1: "rgb(128, 128, 128)", 2: "rgb(46, 139, 46)", 3: "rgb(208, 32, 32)" };
      const rows = await page.$$eval("table.inr tr", (trs) => trs.slice(1).map((tr) => {
        const cells = [...tr.cells];
        const box = (cell) => { const i = cell.querySelector("input[type=checkbox]"); return { id: i.id, checked: i.checked, disabled: i.disabled }; };
        return {
          code: cells[0].textContent,
          name: cells[1].textContent,
          status: cells[2].textContent,
          colour: getComputedStyle(cells[2].firstElementChild).backgroundColor,
          update: box(cells[3]),
          updateLabel: cells[3].querySelector("label").textContent,
          delete: box(cells[4]),
          deleteLabel: cells[4].querySelector("label").textContent,
        };
      }));
      checkEqual(regions.map((r) => ({
        code: r.code,
        name: `${r.name} ${r.socr}`,
        status: statusText[status[r.code]],
        colour: colour[status[r.code]],
        update: { id: "updr_" + r.code, checked: false, disabled: status[r.code] === 2 },
        updateLabel: status[r.code] === 1 ? texts.WZK_STEP2_ACTION_LOAD : texts.WZK_STEP2_ACTION_UPDATE,
        delete: { id: "delr_" + r.code, checked: false, disabled: status[r.code] === 1 },
        deleteLabel: texts.WZK_STEP2_ACTION_DELETE,
      })), rows, "one row per region of the release, in its order");

      // The region the release no longer has is listed for deletion, without a row.
      const heading = await page.textContent("h3");
      checkEqual(`${texts.WZK_STEP2_WILL_DELETE}:`, heading, "heading of the regions to delete");
      const listed = await page.$eval("h3 + p", (p) => p.textContent);
      check(listed.includes(`${gone} Исчезнувшая обл`), "the gone region is listed: " + listed);
      checkEqual("Y", await page.$eval(`input[type=hidden][name="__wiz_del_reg_${gone}"]`, (i) => i.value), "its hidden delete field");
      checkEqual([true, true], [await page.isChecked("#upds"), await page.isChecked("#updd")], "both lists are to be replaced by default");
    },
  },
  {
    name: "CheckAllLoadTicksEveryRegionToLoadThenUnticksThem",
    body: async (t) => {
      const { page, regions, loaded, outdated, fresh } = await openChoicePage(t);
      // Boxes of other states, and one region to load, ticked by hand first.
      await page.click(`#updr_${outdated[0]}`);
      await page.click(`#delr_${loaded[0]}`);
      await page.click(`#updr_${fresh[0]}`);
      const others = set(set(allUnticked(regions), "updr_", [outdated[0]], true), "delr_", [loaded[0]], true);
      checkEqual(set({ ...others }, "updr_", [fresh[0]], true), await boxes(page), "ticked by hand");

      for (const ticked of [true, false, true]) {
        await toggle(page, "CheckAllLoad");
        checkEqual(set({ ...others }, "updr_", fresh, ticked), await boxes(page),
          `CheckAllLoad ${ticked ? "ticks" : "unticks"} the regions to load and nothing else`);
      }
    },
  },
  {
    name: "CheckAllUpdateTicksTheOutdatedRegionsAndClearsTheirDeleteBoxes",
    body: async (t) => {
      const { page, regions, loaded, outdated, fresh } = await openChoicePage(t);
      await page.click(`#delr_${outdated[0]}`);
      await page.click(`#delr_${loaded[0]}`);
      await page.click(`#updr_${fresh[0]}`);
      const others = set(set(allUnticked(regions), "delr_", [loaded[0]], true), "updr_", [fresh[0]], true);
      checkEqual(set({ ...others }, "delr_", [outdated[0]], true), await boxes(page), "ticked by hand");

      await toggle(page, "CheckAllUpdate");
      checkEqual(set({ ...others }, "updr_", outdated, true), await boxes(page),
        "the first click ticks the update boxes of the outdated regions and unticks their delete boxes");
      await toggle(page, "CheckAllUpdate");
      checkEqual(others, await boxes(page), "the second click unticks the update boxes, the delete boxes stay unticked");
      await toggle(page, "CheckAllUpdate");
      checkEqual(set({ ...others }, "updr_", outdated, true), await boxes(page), "the third click ticks them again");
    },
  },
  {
    name: "CheckAllDeleteTicksTheLoadedRegionsAndClearsTheirUpdateBoxes",
    body: async (t) => {
      const { page, regions, loaded, outdated, fresh } = await openChoicePage(t);
      await page.click(`#updr_${outdated[0]}`);
      await page.click(`#updr_${fresh[0]}`);
      const others = set(allUnticked(regions), "updr_", [fresh[0]], true);
      checkEqual(set({ ...others }, "updr_", [outdated[0]], true), await boxes(page), "ticked by hand");

      await toggle(page, "CheckAllDelete");
      checkEqual(set({ ...others }, "delr_", [...loaded, ...outdated], true), await boxes(page),
        "the first click ticks the delete boxes of the loaded and outdated regions and unticks their update boxes");
      await toggle(page, "CheckAllDelete");
      checkEqual(others, await boxes(page), "the second click unticks the delete boxes; the update boxes stay unticked");
    },
  },
  {
    name: "ABoxUnticksTheOtherBoxOfItsRegionAndTheChoiceReachesTheWizard",
    body: async (t) => {
      const { site, page, regions, loaded, outdated, fresh, gone } = await openChoicePage(t);
      const a = outdated[0];
      const expected = allUnticked(regions);
      await page.click(`#updr_${a}`);
      checkEqual(set(expected, "updr_", [a], true), await boxes(page), "update box ticked");
      await page.click(`#delr_${a}`);
      checkEqual(set(set(expected, "updr_", [a], false), "delr_", [a], true), await boxes(page), "the delete box unticks the update box");
      await page.click(`label[for="updr_${a}"]`);
      checkEqual(set(set(expected, "updr_", [a], true), "delr_", [a], false), await boxes(page), "the update box (by its label) unticks the delete box");
      await page.click(`#delr_${outdated[1]}`);
      await page.click(`#delr_${loaded[0]}`);
      await page.click(`#updr_${fresh[0]}`);
      // The disabled boxes do not change.
      await page.click(`label[for="updr_${loaded[0]}"]`, { force: true });
      await page.click(`label[for="delr_${fresh[1] || fresh[0]}"]`, { force: true });
      set(set(expected, "delr_", [outdated[1], loaded[0]], true), "updr_", [fresh[0]], true);
      checkEqual(expected, await boxes(page), "the choice on the page");
      await page.click("#updd");

      await w.pressNext(page, site, "step2_params");
      const session = site.state("session");
      const actions = [];
      for (const region of [...regions, { code: gone, name: "Исчезнувшая", socr: "обл" }]) {
        const name = `${region.name} ${region.socr}`;
        if (expected["delr_" + region.code] || region.code === gone) actions.push({ code: region.code, name, action: "delete" });
        if (expected["updr_" + region.code]) actions.push({ code: region.code, name, action: "update" });
      }
      checkEqual(actions, session.wzkladr_actions, "the actions the wizard takes from the form");
      checkEqual([true, false], [session.wzkladr_update_socrbase, session.wzkladr_update_deleted], "the two lists");
    },
  },
]);
