// Walking through the wizard in the browser as an administrator does, and what
// the tests know of the package: its region list, the files of a region, the
// texts of the wizard's language files.
"use strict";
const fs = require("fs");
const { check, checkEqual } = require("./runner");

// Russian interface on a UTF-8 site: the data files are converted from
// Windows-1251 on their way to "upload".
const SITE_SETTINGS = { charset: "UTF-8", language_id: "ru", lang: "ru" };
const LANGUAGE_FOLDER = "ru-utf-8";
const FILE_SUFFIXES = ["_kladr.csv", "_street.csv", "_doma.csv", "_altnames.csv"];
const BAR_WIDTH = 500;

function messages(site, file) {
  return site.state("messages", `${LANGUAGE_FOLDER}/${file}`);
}

// The files a region has, in the order the wizard takes them: kladr and street
// always, doma and altnames when the region list gives them a size above 0.
function regionFiles(region) {
  const files = [];
  region.sizes.forEach((size, index) => {
    if (index < 2 || size > 0) files.push({ code: region.code, index, name: `region_${region.code}${FILE_SUFFIXES[index]}`, size });
  });
  return files;
}

function currentStep(site) {
  const page = site.state("wizard");
  return { step: page.current, errors: (page.errors || []).map((e) => `${e[1]}: ${e[0]}`) };
}

function checkStep(site, expected, what) {
  const { step, errors } = currentStep(site);
  checkEqual(expected, step, `${what} (errors shown: ${errors.join("; ") || "none"})`);
}

// The wizard's list of wizards leads to its first step.
async function openWizard(page, site) {
  await page.goto(site.origin + "/", { waitUntil: "load" });
  checkStep(site, "step1", "the wizard opens at its first step");
}

async function pressNext(page, site, expectedStep) {
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#standin_next")]);
  checkStep(site, expectedStep, `Next leads to ${expectedStep}`);
}

// Shows the current step again, as opening the wizard's page anew does.
async function showAgain(page, site) {
  await page.goto(`${site.origin}/bitrix/standin/wizard_page.php?wizard=${encodeURIComponent(site.identifier)}`, { waitUntil: "load" });
}

async function timeline(page) {
  return page.evaluate(() => window.__wizardTimeline || []);
}

// The requests to one of the wizard's scripts, in order.
function sends(entries, site, script) {
  const url = `${site.wizardPath}/scripts/${script}`;
  return entries.filter((e) => e.kind === "send" && e.url === url);
}

// Waits until the page's scripts have enabled the Next button after the load
// handlers disabled it.
async function waitForNextEnabled(page, timeoutMs) {
  await page.waitForFunction(() => {
    const entries = window.__wizardTimeline || [];
    const loaded = entries.findIndex((e) => e.kind === "after-load");
    return loaded >= 0 && entries.slice(loaded).some((e) => e.nextDisabled === false);
  }, null, { timeout: timeoutMs, polling: 100 });
}

async function nextDisabled(page) {
  return page.evaluate(() => document.forms[formID].elements[nextButtonID].disabled);
}

function barWidth(percent) {
  return Math.round(BAR_WIDTH * percent / 100) + "px";
}

// The file of the site's "upload" folder is the file of "source" in the site's charset.
function checkConverted(site, name) {
  const source = fs.readFileSync(site.sourceFile(name));
  const expected = Buffer.from(new TextDecoder("windows-1251").decode(source), "utf8");
  check(fs.existsSync(site.uploadFile(name)), `upload/${name} is there`);
  const actual = fs.readFileSync(site.uploadFile(name));
  check(expected.equals(actual), `upload/${name} is source/${name} in UTF-8 (${expected.length} bytes expected, ${actual.length} there)`);
}

function uploadFiles(site) {
  return fs.readdirSync(site.uploadFile("")).sort();
}

module.exports = {
  SITE_SETTINGS, FILE_SUFFIXES, BAR_WIDTH, messages, regionFiles, currentStep, checkStep, openWizard, pressNext,
  showAgain, timeline, sends, waitForNextEnabled, nextDisabled, barWidth, checkConverted, uploadFiles,
};

// From the first step to the page after the parameters: on the region choice
// page, `choose` ticks boxes (it gets the page and the region list); the
// old region names list is left out when the release has none.
async function walkToPreparation(page, site, choose, stepLength) {
  await openWizard(page, site);
  await pressNext(page, site, "step2");
  const regionList = site.state("region-list");
  await choose(page, regionList);
  if (!fs.existsSync(site.sourceFile("deleted_regions.csv")) && await page.isChecked("#updd")) {
    await page.click("#updd");
  }
  await pressNext(page, site, "step2_params");
  if (stepLength !== undefined) await page.fill('input[name="__wiz_step_length"]', String(stepLength));
  return regionList;
}

// The files the preparation takes, in its order: the regions' files, then the two lists.
function preparedFiles(site, regions) {
  const files = [].concat(...regions.map(regionFiles));
  const session = site.state("session");
  const lists = [];
  if (session.wzkladr_update_socrbase) lists.push("socrbase.csv");
  if (session.wzkladr_update_deleted) lists.push("deleted_regions.csv");
  return { files, lists };
}

// The release's regions from the smallest to the largest.
function regionsBySize(site) {
  const regionList = site.state("region-list");
  const total = (r) => r.sizes.reduce((x, y) => x + y);
  return { regionList, bySize: [...regionList.regions].sort((a, b) => total(a) - total(b)) };
}
// The regions of these codes in the order of the region list (the order of
// processing), with the records of each of their files.
function chosenRegions(site, regionList, codes) {
  const chosen = regionList.regions.filter((r) => codes.includes(r.code));
  const lines = {};
  for (const file of [].concat(...chosen.map(regionFiles))) lines[file.name] = site.state("source-lines", file.name);
  return { chosen, lines };
}
// The two smallest regions of the release, with their records.
function twoSmallestRegions(site) {
  const { regionList, bySize } = regionsBySize(site);
  return { regionList, ...chosenRegions(site, regionList, bySize.slice(0, 2).map((r) => r.code)) };
}

// A choice for walkToPreparation: these regions and neither list.
function onlyRegions(regions) {
  return async (page) => {
    for (const region of regions) await page.click(`#updr_${region.code}`);
    if (await page.isChecked("#upds")) await page.click("#upds");
    if (await page.isChecked("#updd")) await page.click("#updd");
  };
}

// The module's calls for these regions when every record reaches it once:
// each region begun, its files' records in order, the region finished.
function regionCalls(regions, lines, updateTime) {
  const calls = [];
  for (const region of regions) {
    calls.push(["StartUpdate", region.code]);
    for (const file of regionFiles(region)) {
      for (const fields of lines[file.name]) calls.push(["AddEntry", region.code, file.index, fields]);
    }
    calls.push(["FinishUpdate", region.code, region.line, updateTime]);
  }
  return calls;
}

module.exports.walkToPreparation = walkToPreparation;
module.exports.preparedFiles = preparedFiles;
module.exports.regionsBySize = regionsBySize;
module.exports.chosenRegions = chosenRegions;
module.exports.twoSmallestRegions = twoSmallestRegions;
module.exports.onlyRegions = onlyRegions;
module.exports.regionCalls = regionCalls;
