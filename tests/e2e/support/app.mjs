// Starts the application under WebKitWebDriver with its own data, runtime and cache folders,
// and offers the calls the tests make through the page.
import { spawn } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { Builder, By, error as webDriverError, WebElement } from "selenium-webdriver";
import { testLimitMs } from "../../support/time_scale.mjs";

export const BUILD_DIR = process.env.PARVEL_BUILD_DIR ?? path.resolve("build");
export const APP = path.join(BUILD_DIR, "parvel2");
export const DATA_FOLDER_NAME = "com.norvane.parvel2";
/**
 * Stored settings that keep the agent panel hidden: shown on a canvas, its readiness check puts the
 * agent service's install prompt over the page of a test that is not about the agent.
 */
export const AGENT_PANEL_HIDDEN = Object.freeze({ settings: { canvas: { showAgentPanel: false } } });
const ARTIFACTS = path.join(path.dirname(new URL(import.meta.url).pathname), "..", "artifacts");

/**
 * The one deadline of every wait for the page or a process: what a quiet 8-core machine running
 * several test files needs, many times over, scaled for a smaller or busier machine. Waits follow
 * what they wait for, so a fast machine never waits this long.
 */
export const WAIT_LIMIT_MS = testLimitMs();

/**
 * A click on an element that another one still covers (a dialog fading out, the splash) is refused
 * by the driver without reaching the page; it is given again until the element can take it.
 */
const clickOnce = WebElement.prototype.click;
WebElement.prototype.click = async function click() {
  const end = Date.now() + WAIT_LIMIT_MS;
  for (;;) {
    try {
      return await clickOnce.call(this);
    } catch (error) {
      const covered = error instanceof webDriverError.ElementClickInterceptedError || error instanceof webDriverError.ElementNotInteractableError;
      if (!covered || Date.now() > end) throw error;
      await new Promise((r) => setTimeout(r, 50));
    }
  }
};

/** Fresh XDG folders for one test. */
export function scratch() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-"));
  const dirs = { root, data: path.join(root, "data"), runtime: path.join(root, "run"), cache: path.join(root, "cache") };
  for (const dir of [dirs.data, dirs.runtime, dirs.cache]) fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
  fs.chmodSync(dirs.runtime, 0o700);
  dirs.dataFolder = path.join(dirs.data, DATA_FOLDER_NAME);
  return dirs;
}

export function appEnv(dirs) {
  const env = {
    ...process.env,
    XDG_DATA_HOME: dirs.data,
    XDG_RUNTIME_DIR: dirs.runtime,
    XDG_CACHE_HOME: dirs.cache,
    // Test machines have no sound server: the media engine's search for an audio output would try
    // JACK, whose client library has crashed the page's process on a busy machine.
    GST_PLUGIN_FEATURE_RANK: "jackaudiosink:NONE",
  };
  // Test files run side by side: each application looks for its agent service on a port of its own.
  if (dirs.agentPort) env.PARVEL_TEST_AGENT_PORT = String(dirs.agentPort);
  return env;
}

/** A web address on loopback where nothing listens (a port free a moment ago). */
export async function unusedAddress() {
  return `http://127.0.0.1:${await freePort()}`;
}

/**
 * A loopback port for this test to listen on later (the agent's, the driver's). It is taken below
 * the range the system hands out by itself, so no connection or listener asking for any port gets
 * it meanwhile, and claimed in a folder shared by every test process on the machine, so no other
 * test (of this run or of another) picks it while this one runs.
 */
export async function freePort() {
  const below = firstSystemPort();
  for (let attempt = 0; below - LOWEST_PICKED >= 1000 && attempt < 200; attempt++) {
    const port = LOWEST_PICKED + Math.floor(Math.random() * (below - LOWEST_PICKED));
    if (claimPort(port) && (await canListen(port))) return port;
  }
  return systemPickedPort();
}

const LOWEST_PICKED = 10000;
const PORT_CLAIMS = path.join(os.tmpdir(), "parvel-e2e-ports");

/** The first port of the range the system picks from for connections and for "any port". */
function firstSystemPort() {
  try {
    return Number(fs.readFileSync("/proc/sys/net/ipv4/ip_local_port_range", "utf8").trim().split(/\s+/)[0]) || 32768;
  } catch {
    return 32768;
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code !== "ESRCH";
  }
}

/** Claims the port for this process unless a running process holds it; a claim left by an ended one is taken over. */
function claimPort(port) {
  fs.mkdirSync(PORT_CLAIMS, { recursive: true });
  const file = path.join(PORT_CLAIMS, String(port));
  const mine = `${file}.${process.pid}`;
  fs.writeFileSync(mine, String(process.pid));
  try {
    for (let attempt = 0; attempt < 2; attempt++) {
      try {
        // A link appears whole, with the holder's pid in it.
        fs.linkSync(mine, file);
        return true;
      } catch (error) {
        if (error.code !== "EEXIST") throw error;
      }
      let holder = 0;
      try {
        holder = Number(fs.readFileSync(file, "utf8"));
      } catch {
        continue; // released meanwhile
      }
      if (alive(holder)) return false;
      // Whoever moves the stale claim aside tries to take the port; the others pick another.
      const aside = `${file}.stale.${process.pid}`;
      try {
        fs.renameSync(file, aside);
        fs.rmSync(aside, { force: true });
      } catch {
        return false;
      }
    }
    return false;
  } finally {
    fs.rmSync(mine, { force: true });
  }
}

function canListen(port) {
  return new Promise((resolve) => {
    const server = net.createServer();
    server.once("error", () => resolve(false));
    server.listen(port, "127.0.0.1", () => server.close(() => resolve(true)));
  });
}

/** A port the system picks as free, for when no claimed one can be had. */
function systemPickedPort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function waitForPort(port, child) {
  return eventually(() => {
    if (child.exitCode !== null) throw new Error("WebKitWebDriver ended early");
    return new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => {
        socket.end();
        resolve(true);
      });
      socket.once("error", () => resolve(false));
    });
  }, `WebKitWebDriver to listen on ${port}`);
}

/** Starts the driver, which starts the application in automation mode. */
export async function launch(dirs, extraEnv = {}) {
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: { ...appEnv(dirs), ...extraEnv },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let driverLog = "";
  // The application inherits the driver's streams: its diagnostic lines arrive here.
  let output = "";
  driverProcess.stdout.on("data", (chunk) => (output += chunk));
  driverProcess.stderr.on("data", (chunk) => (driverLog += chunk));
  const exited = new Promise((resolve) => driverProcess.once("exit", resolve));
  const endDriver = async () => {
    driverProcess.kill();
    await exited;
    // An application its session failed to close outlives the driver and holds the driver's
    // streams open, which would keep the test file's process alive for good.
    await endApplications(dirs);
  };
  let driver;
  try {
    await waitForPort(port, driverProcess);
    driver = await new Builder()
      .usingServer(`http://127.0.0.1:${port}`)
      .withCapabilities({
        browserName: "parvel2",
        "webkitgtk:browserOptions": { binary: APP, args: ["--automation"] },
      })
      .build();
    // A script that waits in the page (frames, its own answer) waits as long as any other wait.
    await driver.manage().setTimeouts({ script: WAIT_LIMIT_MS });
    await waitForBridge(driver);
  } catch (error) {
    // A driver left running would keep the test file's process alive for good.
    await driver?.quit().catch(() => {});
    await endDriver();
    throw new Error(`${error.message}\n${driverLog}`, { cause: error });
  }
  return {
    driver,
    dirs,
    /** The application's process: the driver's child running the program. */
    pid: () => childPids(driverProcess.pid).find((pid) => exeOf(pid) === fs.realpathSync(APP)),
    log: () => driverLog,
    output: () => output,
    async stop() {
      try {
        await driver.quit();
      } catch {
        // the application may have ended already
      }
      await endDriver();
    },
  };
}

export async function waitForBridge(driver) {
  await eventually(() => driver.executeScript("return !!window.__PARVEL__ && document.readyState === 'complete'"), "the page's bridge");
}

/** Calls the bridge from the page through the injected sender, as the page's client does; without the key, with a bare fetch. */
export async function call(driver, command, args = {}, { key = true } = {}) {
  return driver.executeAsyncScript(
    `const [command, args, withKey, done] = arguments;
     const body = JSON.stringify(args);
     const sent = withKey
       ? window.__PARVEL__.send(command, "application/json", body)
       : fetch("app://localhost/__ipc/" + encodeURIComponent(command), { method: "POST", headers: { "Content-Type": "application/json" }, body });
     sent
       .then(async (r) => done({ status: r.status, type: r.headers.get("Content-Type"), text: await r.text() }))
       .catch((e) => done({ error: String(e) }));`,
    command,
    args,
    key,
  );
}

/** The stand-in default-program launcher put first on PATH; `launches()` reads what it was asked to open. */
export function launchRecorder(scratchDir) {
  const record = path.join(scratchDir, "xdg-open.jsonl");
  return {
    env: { PATH: `${path.join(BUILD_DIR, "fakes", "xdg-open")}:${process.env.PATH}`, FAKE_XDG_OPEN_RECORD: record },
    launches: () =>
      fs.existsSync(record) ? fs.readFileSync(record, "utf8").trim().split("\n").filter(Boolean).map((l) => JSON.parse(l).args) : [],
    forget: () => fs.rmSync(record, { force: true }),
  };
}

/** Puts a visible link to `href` into the page and clicks it as the user would. */
export async function clickNewLink(driver, href) {
  // The start-up splash lies over everything until the page has drawn; a user clicks after it.
  await splashGone(driver);
  await driver.executeScript(
    `const link = document.createElement("a");
     link.id = "clicked-link";
     link.href = arguments[0];
     link.textContent = "a link";
     link.style.cssText = "position:fixed;left:10px;top:10px;z-index:99999;font-size:30px;background:white";
     document.body.appendChild(link);`,
    href,
  );
  await driver.findElement(By.id("clicked-link")).click();
}

let pageDelays = 0;

/**
 * Waits for `ms` on the page's own clock, for a check that something the page does after a delay of
 * its own has not happened: a page timer set earlier for no longer fires first, however slowly the
 * page runs.
 */
export async function afterPageDelay(driver, ms) {
  const mark = `__testDelay${++pageDelays}`;
  await driver.executeScript("const [mark, ms] = arguments; window[mark] = false; setTimeout(() => (window[mark] = true), ms);", mark, ms);
  await eventually(() => driver.executeScript("return window[arguments[0]]", mark), `${ms} ms on the page's clock`, ms + WAIT_LIMIT_MS);
}

/** Waits until the start-up splash has left the page. */
export function splashGone(driver) {
  return eventually(() => driver.executeScript("return !document.getElementById('splash')"), "the splash to go");
}

/**
 * A test with its own folders, agent port (`dirs.agentPort`) and application; a screenshot is
 * kept when it fails. `prepare(dirs)` may answer a function that undoes it once the application
 * has stopped; `env` may be a function of the folders, for values known only once they exist.
 */
export function appTest(name, body, { prepare, env, skip } = {}) {
  test(name, { skip }, async () => {
    const dirs = scratch();
    dirs.agentPort = await freePort();
    let app;
    let undoPrepare;
    try {
      if (prepare) undoPrepare = await prepare(dirs);
      const extraEnv = typeof env === "function" ? env(dirs) : env;
      // The fake agent records its runs here.
      app = await launch(dirs, { FAKE_AGENT_RECORD: path.join(dirs.root, "agent-runs.jsonl"), ...extraEnv });
      await body(app);
    } catch (error) {
      if (app) await saveScreenshot(app.driver, name);
      if (app) console.error(app.log());
      throw error;
    } finally {
      await app?.stop();
      if (typeof undoPrepare === "function") await undoPrepare();
      try {
        fs.rmSync(dirs.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch {
        // a web process may still be writing its shader cache; the folder is temporary anyway
      }
    }
  });
}

/**
 * How long the page may take to answer a call of the driver: far below the minutes that one hostile
 * text held it for, far above what a busy machine needs to draw a frame. The test times the call
 * itself: WebKit's driver does not end a script at its timeout while the page is held.
 */
export const PAGE_ANSWER_MS = 30_000;

/** The driver call's answer; fails the test when the page has not answered within `limitMs`. */
export async function answeredInTime(call, what, limitMs = PAGE_ANSWER_MS) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`the page did not answer within ${limitMs} ms: ${what}`)), limitMs);
  });
  try {
    return await Promise.race([call, late]);
  } finally {
    clearTimeout(timer);
  }
}

export async function saveScreenshot(driver, name) {
  try {
    fs.mkdirSync(ARTIFACTS, { recursive: true });
    const file = path.join(ARTIFACTS, name.replace(/[^A-Za-z0-9_-]+/g, "_") + ".png");
    fs.writeFileSync(file, Buffer.from(await driver.takeScreenshot(), "base64"));
  } catch {
    // no screenshot when the session is gone
  }
}

/** Saves a screenshot once the page's latest change is painted (WebKit paints it a frame after the DOM shows it). */
export async function screenshotWhenPainted(driver, name) {
  await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
  await saveScreenshot(driver, name);
}

/** Ends what still runs of the application with this test's runtime folder: asked first, then killed. */
async function endApplications(dirs) {
  const left = appPids(dirs);
  const signal = (pid, name) => {
    try {
      process.kill(pid, name);
    } catch {
      // ended meanwhile
    }
  };
  for (const pid of left) signal(pid, "SIGTERM");
  const end = Date.now() + 5000;
  while (left.some(running) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
  for (const pid of left.filter(running)) signal(pid, "SIGKILL");
}

/** Pids of the application running with this test's runtime folder. */
export function appPids(dirs) {
  const pids = [];
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      if (fs.readlinkSync(`/proc/${entry}/exe`) !== APP) continue;
      const environ = fs.readFileSync(`/proc/${entry}/environ`, "utf8").split("\0");
      const state = fs.readFileSync(`/proc/${entry}/stat`, "utf8").split(") ")[1]?.[0];
      if (environ.includes(`XDG_RUNTIME_DIR=${dirs.runtime}`) && state !== "Z") pids.push(Number(entry));
    } catch {
      // gone meanwhile
    }
  }
  return pids;
}

/**
 * One poll of `check`. An element the page removes while the driver looks it up is reported stale
 * (WebKitWebDriver finds it, then fails to make its handle): the page has moved on, so that poll
 * answers "not yet" and the next one sees the page as it is now.
 */
async function checkOnce(check) {
  try {
    return await check();
  } catch (error) {
    if (error instanceof webDriverError.StaleElementReferenceError) return false;
    throw error;
  }
}

/**
 * Polls until `check` returns a truthy value, or throws after the common limit. A shorter `limitMs`
 * is only for the input helpers below, which give their input again after it.
 */
export async function eventually(check, what, limitMs = WAIT_LIMIT_MS) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = await checkOnce(check);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/**
 * Gives an input until the page shows it taken: for inputs the page may drop without a trace (one
 * that comes while the page is busy with the same thing, or before it listens), so that giving it
 * again is safe. `input(again)` is told whether this is a repeat; each try waits a while for
 * `taken`, the last one the common limit.
 */
export async function inputUntilTaken(input, taken, what, { tries = 3, tryMs = 8000 } = {}) {
  for (let attempt = 1; ; attempt++) {
    await input(attempt > 1);
    try {
      return await eventually(taken, what, attempt < tries ? tryMs : undefined);
    } catch (error) {
      if (attempt === tries) throw error;
    }
  }
}

/** Runs an input that closes the window it goes to: the window may be gone before the driver answers. */
export async function closingInput(input) {
  try {
    await input;
  } catch (error) {
    if (error.name !== "NoSuchWindowError") throw error;
  }
}

/**
 * Gives an input (`act`) and waits for its effect (`check`); gives it again when the effect has not
 * come after `waitMs` (the last time waiting the common limit): a busy machine may drop a key's
 * modifier or split a double-click. Only for inputs that do nothing more once their effect is there.
 */
export function actUntil(act, check, what, { attempts = 3, waitMs = 5000 } = {}) {
  return inputUntilTaken(() => act(), check, what, { tries: attempts, tryMs: waitMs });
}

/** The state letter of a process ("R", "S", "Z"...), or null when it is gone. */
function stateOf(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).split(" ")[0];
  } catch {
    return null;
  }
}

/** True while the process runs (an ended one that nobody has reaped yet does not count). */
export function running(pid) {
  const state = stateOf(pid);
  return state !== null && state !== "Z" && state !== "X";
}

/** True once the process is stopped (by SIGSTOP) and runs no further until continued. */
export function stopped(pid) {
  return stateOf(pid) === "T";
}

function childPids(ppid) {
  return fs
    .readdirSync("/proc")
    .filter((name) => /^\d+$/.test(name))
    .map(Number)
    .filter((pid) => {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
        return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === ppid;
      } catch {
        return false;
      }
    });
}

function exeOf(pid) {
  try {
    return fs.readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return null;
  }
}
