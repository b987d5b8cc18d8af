// Tests of the wizard's browser script (js/import.js) on a small stand-in of
// the page: the blocks of the preparation and processing pages, the CMS's
// request helper and wait indicator, the wizard's form with its Next button.
//   node browser_script_test.js PATH_OF_IMPORT_JS
"use strict";
const fs = require("fs");
const vm = require("vm");

const scriptPath = process.argv[2];
const scriptText = fs.readFileSync(scriptPath, "utf8").replace(/^\uFEFF/, "");

class Element {
  constructor(tag, id) {
    this.tagName = tag.toUpperCase();
    this.id = id || "";
    this.style = {};
    this.childNodes = [];
    this.parentNode = null;
    this.innerHTML = "";
    this.offsetWidth = 0;
    this.offsetHeight = 0;
  }
  appendChild(child) {
    if (child.parentNode) child.parentNode.removeChild(child);
    child.parentNode = this;
    this.childNodes.push(child);
    return child;
  }
  removeChild(child) {
    const index = this.childNodes.indexOf(child);
    if (index < 0) throw new Error("not a child");
    this.childNodes.splice(index, 1);
    child.parentNode = null;
    return child;
  }
  // Text of the child nodes, a line break as "|".
  text() {
    return this.childNodes.map((n) => (n.nodeType === 3 ? n.data : n.tagName === "BR" ? "|" : n.text())).join("");
  }
}

// A page with the blocks of the preparation page, and everything the script calls.
function NewPage() {
  const body = new Element("body");
  const blocks = {};
  for (const id of ["progress", "wait_message", "output", "file_message", "error_message"]) {
    blocks[id] = body.appendChild(new Element("div", id));
  }
  blocks.progress.offsetWidth = 500;
  blocks.progress.offsetHeight = 20;
  const find = (node, id) => {
    if (node.id === id) return node;
    for (const child of node.childNodes || []) {
      const found = child.nodeType === 3 ? null : find(child, id);
      if (found) return found;
    }
    return null;
  };
  const nextButton = { disabled: false };
  // A script element put into the head runs at once, as in a browser.
  const head = new Element("head");
  head.appendChild = (child) => {
    if (child.tagName === "SCRIPT") vm.runInContext(child.text, page.context);
    return child;
  };
  head.removeChild = (child) => child;
  const page = {
    body,
    blocks,
    nextButton,
    sent: [],
    waits: [],
    timers: [],
  };
  const context = {
    path: "/bitrix/wizards/zelvo/zkladr.update.2010-05-17-00-00-00",
    LANG: "ru",
    formID: "wizard_form",
    nextButtonID: "next_button",
    step_length: "20",
    document: {
      getElementById: (id) => find(body, id),
      createElement: (tag) => new Element(tag),
      createTextNode: (data) => ({ nodeType: 3, data, parentNode: null }),
      forms: { wizard_form: { elements: { next_button: nextButton } } },
      getElementsByTagName: (tag) => (tag === "head" ? [head] : []),
    },
    // The page's requests: each one sent is recorded with what a test can do to
    // it (answer it, with a status; break the connection; let its watchdog expire).
    XMLHttpRequest: function () {
      const xhr = this;
      this.headers = {};
      this.open = (method, url, async) => Object.assign(xhr, { method, url, async });
      this.setRequestHeader = (name, value) => { xhr.headers[name] = value; };
      this.send = (body) => {
        const params = {};
        new URLSearchParams(body).forEach((value, name) => { params[name] = value; });
        page.sent.push({
          url: xhr.url, method: xhr.method, async: xhr.async, headers: xhr.headers, timeout: xhr.timeout, params,
          respond: (text, status = 200) => { xhr.status = status; xhr.responseText = text; xhr.onload(); },
          cut: () => { xhr.status = 0; xhr.responseText = ""; xhr.onerror(); },
          expire: () => { xhr.status = 0; xhr.responseText = ""; xhr.ontimeout(); },
        });
      };
    },
    // Timers run only when a test runs them.
    window: { setTimeout: (run, ms) => page.timers.push({ run, ms }) },
    PShowWaitMessage: (id, flag) => page.waits.push(["show", id, flag]),
    PCloseWaitMessage: (id, flag) => page.waits.push(["close", id, flag]),
    Math,
    isNaN,
    parseFloat,
  };
  page.context = vm.createContext(context);
  vm.runInContext(scriptText, page.context);
  page.run = (code) => vm.runInContext(code, page.context);
  page.indicator = () => find(body, "pb_indicator");
  return page;
}

let failures = 0;
let cases = 0;
function TestCase(name, body) {
  cases++;
  try {
    body();
    console.log("[       OK ] " + name);
  } catch (e) {
    failures++;
    console.log("[  FAILED  ] " + name + "\n    " + (e.stack || e));
  }
}
function CheckEqual(expected, actual, what) {
  const e = JSON.stringify(expected);
  const a = JSON.stringify(actual);
  if (e !== a) throw new Error(what + "\n      expected: " + e + "\n      actual:   " + a);
}

const LOADER = "/bitrix/wizards/zelvo/zkladr.update.2010-05-17-00-00-00/scripts/loader.php";
const IMPORT = "/bitrix/wizards/zelvo/zkladr.update.2010-05-17-00-00-00/scripts/import.php";

TestCase("RunFromTheLoadEventStartsAtStage0WithAnEmptyBar", () => {
  const page = NewPage();
  page.context.loadEvent = { type: "load" };
  page.run("Run(loadEvent)");
  CheckEqual([{ url: LOADER, params: { STEP: "0", lang: "ru" } }], page.sent.map((s) => ({ url: s.url, params: s.params })), "request");
  CheckEqual([["show", "wait_message", true]], page.waits, "wait indicator");
  const bar = page.blocks.progress.childNodes[0];
  CheckEqual(["pb", "500px", "20px", "#E0E0E0"], [bar.id, bar.style.width, bar.style.height, bar.style.backgroundColor], "bar");
  const indicator = bar.childNodes[0];
  CheckEqual(["pb_indicator", "0px", "20px", "blue"],
    [indicator.id, indicator.style.width, indicator.style.height, indicator.style.backgroundColor], "indicator");
  CheckEqual("0%", page.blocks.wait_message.text(), "text");
});

TestCase("RunShowsTheShareOfBytesAndTheMessageAsText", () => {
  // AMOUNT, POS => indicator width, percent
  const table = [["200", "50", "125px", 25], ["3", "1", "165px", 33], ["986", "986", "500px", 100], ["0", "0", "0px", 0]];
  for (const [amount, pos, width, percent] of table) {
    const page = NewPage();
    page.run("Run()");
    page.context.data = { AMOUNT: amount, POS: pos, MESSAGE: "region: <b>A</b>" };
    page.run("Run(1, data)");
    CheckEqual(width, page.indicator().style.width, amount + "/" + pos + ": indicator");
    CheckEqual("0%" + percent + "%, region: <b>A</b>", page.blocks.wait_message.text(), amount + "/" + pos + ": text");
    CheckEqual(0, page.blocks.wait_message.childNodes.filter((n) => n.tagName === "B").length, "no markup from the message");
    CheckEqual({ STEP: "1", lang: "ru" }, page.sent[1].params, "request of stage 1");
  }
});

TestCase("TheResponseGoesToOutputClosesTheWaitAndItsScriptsRun", () => {
  const page = NewPage();
  page.blocks.output.innerHTML = "<br />";
  page.run("Run(2)");
  CheckEqual(0, page.blocks.progress.childNodes.length, "stage 2 leaves the bar alone");
  CheckEqual("", page.blocks.wait_message.text(), "stage 2 adds no text");
  page.sent[0].respond("Done<script type=\"text/javascript\">Run(3);</script><!--wzkladr-answer-end-->");
  CheckEqual("<br />Done<script type=\"text/javascript\">Run(3);</script><!--wzkladr-answer-end-->", page.blocks.output.innerHTML, "output");
  CheckEqual([["show", "wait_message", true], ["close", "wait_message", true], ["show", "wait_message", true]], page.waits,
    "wait indicator closed, then shown for the next stage");
  CheckEqual({ STEP: "3", lang: "ru" }, page.sent[1].params, "the answer's script sent the next stage");
});

TestCase("EachRequestIsAPostWithTheTokenTheRunAndAWatchdog", () => {
  // page's step length => watchdog of an import request (ms)
  const table = [["20", 120000], ["1", 63000], ["3600", 10860000], ["", 90000]];
  for (const [stepLength, watchdog] of table) {
    const page = NewPage();
    page.context.sessidParam = "sessid=0a1b2c";
    page.context.runId = "5f3e";
    page.context.step_length = stepLength;
    page.run("Run(4); Import(5)");
    CheckEqual([[LOADER, "POST", true, 660000], [IMPORT, "POST", true, watchdog]],
      page.sent.map((r) => [r.url, r.method, r.async, r.timeout]), stepLength + ": address, method, watchdog");
    CheckEqual("application/x-www-form-urlencoded", page.sent[1].headers["Content-Type"], "a form post");
    CheckEqual(["0a1b2c", "5f3e"], [page.sent[1].params.sessid, page.sent[1].params.RUN_ID], "token and run");
  }
});

TestCase("ACutFailedOrLateAnswerIsAnErrorThatCanBeTriedAgain", () => {
  // what happens to the request => text shown
  const table = [
    ["connection reset", (r) => r.cut(), "The connection broke."],
    ["502 of a proxy", (r) => r.respond("<html><body><h1>502 Bad Gateway</h1><hr>nginx</body></html>", 502), "The answer is broken: HTTP 502 502 Bad Gateway nginx"],
    ["504 of a proxy", (r) => r.respond("", 504), "The answer is broken: HTTP 504"],
    ["500 with the end mark", (r) => r.respond("<script type=\"text/javascript\">Import(3);</script><!--wzkladr-answer-end-->", 500), "The answer is broken: HTTP 500"],
    ["empty answer", (r) => r.respond(""), "The answer is broken:"],
    ["no answer in time", (r) => r.expire(), "No answer within (sec): 120"],
  ];
  for (const [what, happen, shown] of table) {
    const page = NewPage();
    Object.assign(page.context, { brokenAnswerMessage: "The answer is broken:", connectionErrorMessage: "The connection broke.",
      timeoutErrorMessage: "No answer within (sec):" });
    page.blocks.output.innerHTML = "<br />";
    page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm', 'MESSAGE2': 'Action 1 from 2 (40%)'})");
    happen(page.sent[0]);
    CheckEqual("<br />", page.blocks.output.innerHTML, what + ": nothing goes into the output");
    CheckEqual(1, page.sent.length, what + ": no script of the answer ran");
    CheckEqual(["inline", "inline", "none"],
      [page.blocks.error_message.style.display, page.blocks.file_message.style.display, page.blocks.output.style.display], what + ": error shown");
    CheckEqual(shown, page.blocks.file_message.text().trim(), what + ": error text, as text");
    CheckEqual("close", page.waits[page.waits.length - 1][0], what + ": the wait indicator is closed");
    page.run("RunAgain()");
    CheckEqual({ STEP_LENGTH: "20", STEP: "2", lang: "ru" }, page.sent[1].params, what + ": the portion is asked for again");
    CheckEqual(" 25% m| Action 1 from 2 (40%)", page.blocks.wait_message.text().slice(-" 25% m| Action 1 from 2 (40%)".length),
      what + ": with the last progress");
  }
});

TestCase("AnAnswerAfterTheWatchdogGaveUpIsDropped", () => {
  const page = NewPage();
  page.blocks.output.innerHTML = "<br />";
  page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm'})");
  page.sent[0].expire();
  page.run("RunAgain()");
  page.sent[0].respond("late<script type=\"text/javascript\">Import(3);</script><!--wzkladr-answer-end-->");
  CheckEqual(["<br />", 2], [page.blocks.output.innerHTML, page.sent.length], "the late answer changes nothing and sends nothing");
  page.sent[1].respond("on time<script type=\"text/javascript\">Import(3);</script><!--wzkladr-answer-end-->");
  CheckEqual(["3"], page.sent.slice(2).map((r) => r.params.STEP), "the answer of the request tried again goes on");
});

TestCase("TheTokenOfEachAnswerGoesWithTheRequestsThatFollow", () => {
  const page = NewPage();
  page.context.sessidParam = "sessid=0a1b2c";
  page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm'})");
  page.sent[0].respond("<script type=\"text/javascript\">WzkladrSetToken('sessid=9f8e7d');</script>"
    + "<script type=\"text/javascript\">Import(2, {'AMOUNT': '4', 'POS': '2', 'MESSAGE': 'm'});</script><!--wzkladr-answer-end-->");
  CheckEqual("9f8e7d", page.sent[1].params.sessid, "the next portion carries the renewed token");
  page.run("ImportError(2, 'x'); RunAgain()");
  CheckEqual("9f8e7d", page.sent[2].params.sessid, "so does try again");
});

TestCase("ImportSendsTheStepLengthAndShowsTwoLines", () => {
  const page = NewPage();
  page.run("Import()");
  CheckEqual({ url: IMPORT, params: { STEP_LENGTH: "20", STEP: "0", lang: "ru" } }, { url: page.sent[0].url, params: page.sent[0].params }, "stage 0");
  CheckEqual("", page.blocks.wait_message.text(), "stage 0 adds no text");
  page.run("jsPB.Init('progress')");
  page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'total, region', 'MESSAGE2': 'Action 1 from 2 (40%)'})");
  CheckEqual(" 25% total, region| Action 1 from 2 (40%)", page.blocks.wait_message.text(), "two lines");
  CheckEqual("125px", page.indicator().style.width, "indicator");
  page.run("Import(2, {'AMOUNT': '4', 'POS': '2', 'MESSAGE': 'total, region'})");
  CheckEqual(" 25% total, region| Action 1 from 2 (40%) 50% total, region", page.blocks.wait_message.text(), "one line without MESSAGE2");
  CheckEqual({ STEP_LENGTH: "20", STEP: "2", lang: "ru" }, page.sent[2].params, "stage 2");
});

TestCase("RunErrorShowsTheErrorAndRunAgainRepeatsTheStage", () => {
  const page = NewPage();
  page.run("Run(); Run(1, {'AMOUNT': '100', 'POS': '40', 'MESSAGE': 'file 2'})");
  page.run("RunError(1, '<div style=\"color: red;\">Could not find file</div>')");
  CheckEqual(["inline", "inline", "none"],
    [page.blocks.error_message.style.display, page.blocks.file_message.style.display, page.blocks.output.style.display], "shown and hidden");
  CheckEqual('<div style="color: red;">Could not find file</div>', page.blocks.file_message.innerHTML, "error html");
  page.run("jsPB.Update(0)");
  page.run("RunAgain()");
  CheckEqual(["none", "none", ""],
    [page.blocks.error_message.style.display, page.blocks.file_message.style.display, page.blocks.output.style.display], "after try again");
  CheckEqual({ STEP: "1", lang: "ru" }, page.sent[2].params, "stage 1 again");
  CheckEqual("200px", page.indicator().style.width, "with the last progress data");

  page.run("RunError(3, 'x'); RunAgain()");
  CheckEqual({ STEP: "3", lang: "ru" }, page.sent[3].params, "stage 3 again");
  CheckEqual("200px", page.indicator().style.width, "stage 3 leaves the bar");
});

TestCase("ABusyServerGetsTheSameRequestASecondLater", () => {
  const page = NewPage();
  page.run("Run(); Run(1, {'AMOUNT': '100', 'POS': '40', 'MESSAGE': 'file 2'})");
  page.run("RunLater(1)");
  CheckEqual(2, page.sent.length, "nothing is sent at once");
  CheckEqual([1000], page.timers.map((t) => t.ms), "a second later");
  page.timers[0].run();
  CheckEqual({ STEP: "1", lang: "ru" }, page.sent[2].params, "stage 1 again");
  CheckEqual("200px", page.indicator().style.width, "with the last progress data");

  page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm'}); ImportLater(2)");
  page.timers[1].run();
  CheckEqual({ STEP_LENGTH: "20", STEP: "2", lang: "ru" }, page.sent[4].params, "the portion again");
  CheckEqual("125px", page.indicator().style.width, "with its progress data");
  page.run("ImportLater(3)");
  page.timers[2].run();
  CheckEqual({ STEP_LENGTH: "20", STEP: "3", lang: "ru" }, page.sent[5].params, "a list's stage again");
});

TestCase("TheSessionTokenGoesWithEveryRequest", () => {
  const page = NewPage();
  page.context.sessidParam = "sessid=0a1b2c";
  page.run("Run(2); Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm'})");
  CheckEqual([{ STEP: "2", lang: "ru", sessid: "0a1b2c" }, { STEP_LENGTH: "20", STEP: "2", lang: "ru", sessid: "0a1b2c" }],
    page.sent.map((s) => s.params), "both scripts get the token");
});

TestCase("ABrokenAnswerIsAnErrorThatCanBeTriedAgain", () => {
  // answer => text shown after the page's message
  const table = [
    ["", ""],
    ["PHP Fatal error: Allowed memory size exhausted", "PHP Fatal error: Allowed memory size exhausted"],
    ["<html><body><h1>502 Bad Gateway</h1></body></html>", "502 Bad Gateway"],
    ["Done<script>Import(3);</script>", "Done"],
  ];
  for (const [answer, shown] of table) {
    const page = NewPage();
    page.context.brokenAnswerMessage = "The answer is broken:";
    page.blocks.output.innerHTML = "<br />";
    page.run("Import(2, {'AMOUNT': '4', 'POS': '1', 'MESSAGE': 'm', 'MESSAGE2': 'Action 1 from 2 (40%)'})");
    page.sent[0].respond(answer);
    const what = JSON.stringify(answer);
    CheckEqual("<br />", page.blocks.output.innerHTML, what + ": the answer does not go into the output");
    CheckEqual(["inline", "inline", "none"],
      [page.blocks.error_message.style.display, page.blocks.file_message.style.display, page.blocks.output.style.display], what + ": error shown");
    CheckEqual(("The answer is broken: " + shown).trim(), page.blocks.file_message.text().trim(), what + ": error text, as text");
    CheckEqual("close", page.waits[page.waits.length - 1][0], what + ": the wait indicator is closed");
    page.run("RunAgain()");
    CheckEqual({ STEP_LENGTH: "20", STEP: "2", lang: "ru" }, page.sent[1].params, what + ": the portion is asked for again");
    CheckEqual(" 25% m| Action 1 from 2 (40%)", page.blocks.wait_message.text().slice(-" 25% m| Action 1 from 2 (40%)".length),
      what + ": with the last progress");
  }
});

TestCase("ImportErrorShowsTheServersErrorAndRunAgainRepeatsTheStage", () => {
  // stage of the error => stage asked for by try again
  for (const stage of [1, 2, 3, 4]) {
    const page = NewPage();
    page.run("Import(2, {'AMOUNT': '4', 'POS': '2', 'MESSAGE': 'm'})");
    page.run(`ImportError(${stage}, '<div style="color: red;">Error while processing: the module failed</div>')`);
    CheckEqual('<div style="color: red;">Error while processing: the module failed</div>', page.blocks.file_message.innerHTML, stage + ": html");
    CheckEqual("none", page.blocks.output.style.display, stage + ": output hidden");
    page.run("RunAgain()");
    CheckEqual([IMPORT, String(stage)], [page.sent[1].url, page.sent[1].params.STEP], stage + ": the import again, same stage");
    CheckEqual(["none", "none", ""],
      [page.blocks.error_message.style.display, page.blocks.file_message.style.display, page.blocks.output.style.display], stage + ": after try again");
  }
});

TestCase("DisableAndEnableTheWizardsNextButton", () => {
  const page = NewPage();
  page.run("DisableButton()");
  CheckEqual(true, page.nextButton.disabled, "disabled");
  page.run("EnableButton()");
  CheckEqual(false, page.nextButton.disabled, "enabled");
});

TestCase("ProgressBarInitUpdateRemove", () => {
  const page = NewPage();
  page.run("jsPB.Init('progress'); jsPB.Update(37)");
  CheckEqual(["185px", 37], [page.indicator().style.width, page.run("jsPB.curValue")], "update");
  page.run("jsPB.Init('progress')");
  CheckEqual([1, "0px"], [page.blocks.progress.childNodes.length, page.indicator().style.width], "a second init only resets");
  page.run("jsPB.Remove(false)");
  CheckEqual([0, true], [page.blocks.progress.childNodes.length, page.blocks.progress.parentNode === page.body], "remove the bar");
  page.run("jsPB.Init('progress'); jsPB.Remove(true)");
  CheckEqual(null, page.blocks.progress.parentNode, "remove the container");
  page.run("jsPB.Update(50); jsPB.Remove(true)");
});

console.log(`${cases - failures} of ${cases} cases passed`);
process.exit(failures ? 1 : 0);
