// The test site: a folder made by site/make_site.php (the stand-in CMS and
// module with the wizard of a package below /bitrix/wizards/), served on
// 127.0.0.1 by PHP's built-in web server through site/router.php.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const net = require("net");
const http = require("http");
const { execFileSync, spawn } = require("child_process");
const tools = require("./tools");
const processes = require("./processes");

const SITE_TOOLS = path.join(tools.BROWSER_TESTS_FOLDER, "site");
// The sample release with deleted records: kladr-pack ends with status 3 on it.
const SAMPLE_RELEASE = path.join(tools.REPO_FOLDER, "tests", "fixtures", "release_with_deleted");
// The release moment of the test package (GMT).
const MOMENT = "2011-03-13 07:06:40";
// No server outlives this, even when the test process itself is killed.
const SERVER_LIFETIME_S = 600;

function runPhp(args, what) {
  try {
    return execFileSync(tools.phpPath(), ["-d", "short_open_tag=1", ...args],
      { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"], timeout: 60000, maxBuffer: 64 << 20 });
  } catch (e) {
    throw new Error(`${what} failed (status ${e.status}): ${e.stderr || e.message}`);
  }
}

function makeTempFolder(prefix) {
  return fs.mkdtempSync(path.join(os.tmpdir(), prefix));
}

let packageFile;
// The package that the program writes from the sample release, made once per
// test process and removed when it ends; null without the program.
function testPackage() {
  if (packageFile !== undefined) return packageFile;
  const program = tools.kladrPackPath();
  if (!program) {
    console.log("note: KLADR_PACK is not set, the site gets the wizard's template tree");
    return (packageFile = null);
  }
  const folder = makeTempFolder("kladr-browser-package-");
  process.on("exit", () => fs.rmSync(folder, { recursive: true, force: true }));
  try {
    execFileSync(program, ["--source", SAMPLE_RELEASE, "--dest", folder, "--moment", MOMENT, "--overwrite"],
      { stdio: ["ignore", "ignore", "pipe"], timeout: 120000 });
  } catch (e) {
    // 3: complete, with a control value that differs (the sample release has deleted records).
    if (e.status !== 3) throw new Error(`kladr-pack failed (${e.status}): ${e.stderr}`);
  }
  packageFile = path.join(folder, `zelvo-zkladr.update.${MOMENT.replace(/[ :]/g, "-")}.tar.gz`);
  if (!fs.existsSync(packageFile)) throw new Error(`kladr-pack wrote no ${packageFile}`);
  return packageFile;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const port = server.address().port;
      server.close(() => resolve(port));
    });
  });
}

function httpStatus(url) {
  return new Promise((resolve) => {
    const request = http.get(url, { timeout: 2000 }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    request.on("timeout", () => request.destroy());
    request.on("error", () => resolve(0));
  });
}

const delay = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class TestSite {
  // settings: the stand-in site's settings (charset, language_id, lang, add_entry_delay_ms, ...),
  // and server_workers: how many requests the web server serves at once (1 unless given).
  constructor(allSettings, cleanups) {
    const { server_workers: workers, ...settings } = allSettings;
    this.workers = workers || 1;
    this.folder = makeTempFolder("kladr-browser-site-");
    if (!process.env.KLADR_BROWSER_KEEP_SITES) {
      cleanups.push(() => fs.rmSync(this.folder, { recursive: true, force: true }));
    } else {
      console.log("site kept in " + this.folder);
    }
    const args = [path.join(SITE_TOOLS, "make_site.php"), this.folder, JSON.stringify(settings)];
    const pack = testPackage();
    if (pack) args.push(pack);
    Object.assign(this, JSON.parse(runPhp(args, "make_site.php")));
    this.errorLog = path.join(this.folder, "php_errors.log");
    this.serverLog = path.join(this.folder, "php_server.log");
    this.server = null;
    this.origin = null;
  }

  state(command, argument) {
    const args = [path.join(SITE_TOOLS, "state.php"), command, this.root];
    if (argument !== undefined) args.push(typeof argument === "string" ? argument : JSON.stringify(argument));
    return JSON.parse(runPhp(args, `state.php ${command}`));
  }

  sourceFile(name) {
    return path.join(this.wizardFolder, "source", name);
  }

  uploadFile(name) {
    return path.join(this.wizardFolder, "upload", name);
  }

  // Starts the web server on a free port of 127.0.0.1.
  async start() {
    for (let attempt = 0; attempt < 5; attempt++) {
      const port = await freePort();
      const log = fs.openSync(this.serverLog, "a");
      const child = processes.track(spawn("timeout", ["-k", "5", String(SERVER_LIFETIME_S), tools.phpPath(),
        "-d", "short_open_tag=1", "-d", "display_errors=0", "-d", "log_errors=1",
        "-d", "error_log=" + this.errorLog, "-d", "error_reporting=-1", "-d", "html_errors=0",
        "-S", `127.0.0.1:${port}`, "-t", this.root, path.join(SITE_TOOLS, "router.php")],
      { stdio: ["ignore", log, log], detached: true,
        env: this.workers > 1 ? { ...process.env, PHP_CLI_SERVER_WORKERS: String(this.workers) } : process.env }));
      fs.closeSync(log);
      const origin = `http://127.0.0.1:${port}`;
      for (let wait = 0; wait < 100 && !processes.exited(child); wait++) {
        if (await httpStatus(origin + "/bitrix/js/standin/cms_browser.js") === 200) {
          this.server = child;
          this.port = port;
          this.origin = origin;
          return origin;
        }
        await delay(100);
      }
      await processes.stop(child);
    }
    throw new Error("the PHP web server did not start:\n" + fs.readFileSync(this.serverLog, "utf8"));
  }

  async stop() {
    if (this.server) await processes.stop(this.server);
    this.server = null;
  }

  // PHP's messages (warnings, notices) and message keys no language file defines.
  problems() {
    const problems = [];
    if (fs.existsSync(this.errorLog) && fs.readFileSync(this.errorLog, "utf8").trim() !== "") {
      problems.push("PHP reported:\n" + fs.readFileSync(this.errorLog, "utf8"));
    }
    const missing = this.state("records", "missing_messages");
    if (missing.length) problems.push("message keys without text: " + [...new Set(missing)].join(", "));
    return problems;
  }
}

module.exports = { TestSite, MOMENT };
