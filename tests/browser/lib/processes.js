// Child processes the tests start (the PHP web server, under `timeout`): each
// runs in a process group of its own, and every group is ended when the test
// ends, however it ends.
"use strict";

const running = new Set();

function exited(child) {
  return child.exitCode !== null || child.signalCode !== null;
}

// The child must have been spawned with detached: true (its own process group).
function track(child) {
  running.add(child);
  child.once("exit", () => running.delete(child));
  return child;
}

function signalGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch (e) {
    if (e.code !== "ESRCH") throw e;
  }
}

// SIGTERM to the group, then SIGKILL when the child is still there after graceMs.
function stop(child, graceMs = 3000) {
  if (exited(child)) {
    signalGroup(child, "SIGKILL");
    return Promise.resolve();
  }
  return new Promise((resolve) => {
    const timer = setTimeout(() => signalGroup(child, "SIGKILL"), graceMs);
    child.once("exit", () => {
      clearTimeout(timer);
      signalGroup(child, "SIGKILL");
      resolve();
    });
    signalGroup(child, "SIGTERM");
  });
}

function killAllNow() {
  for (const child of running) signalGroup(child, "SIGKILL");
  running.clear();
}

process.on("exit", killAllNow);
for (const [signal, number] of [["SIGINT", 2], ["SIGTERM", 15], ["SIGHUP", 1]]) {
  process.on(signal, () => {
    killAllNow();
    process.exit(128 + number);
  });
}

module.exports = { track, stop, killAllNow, exited };
