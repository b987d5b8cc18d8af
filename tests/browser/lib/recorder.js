// Runs in every page before the page's own scripts and keeps a timeline of
// what the wizard's browser script does (window.__wizardTimeline):
//   "send"        a request leaves (its address and parameters)
//   "after-load"  all load event handlers of the page have run
//   "change"      the page changed (after every task that changed it)
// Each entry also holds what the page shows then: the text of the wait
// indicator and whether it shows, the width of the progress bar's indicator,
// whether the "progress" block exists, and whether the Next button is disabled.
"use strict";

function installRecorder() {
  const timeline = [];
  window.__wizardTimeline = timeline;

  function nextButton() {
    if (typeof formID === "undefined" || typeof nextButtonID === "undefined") return null;
    const form = document.forms[formID];
    return form ? form.elements[nextButtonID] || null : null;
  }

  // The text as shown: a line break as "\n", pictures left out.
  function shownText(node) {
    let text = "";
    for (const child of node.childNodes) {
      if (child.nodeType === Node.TEXT_NODE) text += child.data;
      else if (child.nodeName === "BR") text += "\n";
      else if (child.nodeType === Node.ELEMENT_NODE) text += shownText(child);
    }
    return text;
  }

  function view() {
    const wait = document.getElementById("wait_message");
    const indicator = document.getElementById("pb_indicator");
    const button = nextButton();
    return {
      waitText: wait ? shownText(wait) : null,
      waitShown: wait ? wait.style.display !== "none" : false,
      bar: indicator ? indicator.style.width : null,
      progress: !!document.getElementById("progress"),
      nextDisabled: button ? button.disabled : null,
    };
  }

  function record(kind, extra) {
    timeline.push(Object.assign({ kind, time: performance.now() }, view(), extra || {}));
  }

  const open = XMLHttpRequest.prototype.open;
  const send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.open = function (method, url) {
    this.__recordedUrl = String(url);
    return open.apply(this, arguments);
  };
  XMLHttpRequest.prototype.send = function (body) {
    const params = {};
    new URLSearchParams(typeof body === "string" ? body : "").forEach((value, name) => { params[name] = value; });
    record("send", { url: this.__recordedUrl, params });
    return send.apply(this, arguments);
  };

  document.addEventListener("DOMContentLoaded", () => {
    // Added now, after the page's own load handlers.
    window.addEventListener("load", () => record("after-load"));
    let last = "";
    new MutationObserver(() => {
      const now = JSON.stringify(view());
      if (now !== last) {
        last = now;
        record("change");
      }
    }).observe(document.documentElement, { subtree: true, childList: true, attributes: true, characterData: true });
  });
}

module.exports = { installRecorder };
