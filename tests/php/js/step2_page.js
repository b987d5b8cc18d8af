// Runs the script of the wizard's region choice page on the page's own check
// boxes, as a browser would, and reports the boxes after every action.
//   node step2_page.js ACTION... < page.html
// An action is the name of a page function (CheckAllLoad, CheckAllUpdate,
// CheckAllDelete) or "click:<box id>" (the box changes and runs its onclick).
// Prints one JSON object per action: box id => ticked.
"use strict";
const fs = require("fs");
const vm = require("vm");

const html = fs.readFileSync(0, "utf8");

function decodeEntities(text) {
  return text.replace(/&#039;/g, "'").replace(/&quot;/g, '"').replace(/&lt;/g, "<")
    .replace(/&gt;/g, ">").replace(/&amp;/g, "&");
}

const boxes = {};
for (const tag of html.match(/<input type="checkbox"[^>]*>/g) || []) {
  const attributes = {};
  for (const m of tag.matchAll(/(\w+)="([^"]*)"/g)) attributes[m[1]] = decodeEntities(m[2]);
  if (!attributes.id) continue;
  boxes[attributes.id] = {
    id: attributes.id,
    checked: "checked" in attributes,
    disabled: "disabled" in attributes,
    onclick: attributes.onclick || null,
  };
}

const scripts = [...html.matchAll(/<script type="text\/javascript">([\s\S]*?)<\/script>/g)].map((m) => m[1]);
const context = vm.createContext({
  document: { getElementById: (id) => boxes[id] || null },
});
for (const code of scripts) vm.runInContext(code, context);

for (const action of process.argv.slice(2)) {
  if (action.startsWith("click:")) {
    const box = boxes[action.slice(6)];
    if (!box || box.disabled) throw new Error("cannot click " + action);
    box.checked = !box.checked;
    if (box.onclick) vm.runInContext(box.onclick, context);
  } else {
    vm.runInContext(action + "()", context);
  }
  const state = {};
  for (const id of Object.keys(boxes).sort()) state[id] = boxes[id].checked;
  console.log(JSON.stringify(state));
}
