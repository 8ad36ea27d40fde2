// Start-up: process start to the main window's first paint, against a bare WebKitGTK window
// showing a blank page (build/bench/bare_webview), both started the same way in the same run.
// "First paint" is the first finished load of the window's page (load-changed FINISHED), which
// both programs report on stderr when PARVEL_REPORT_FIRST_PAINT is set. Each start gets fresh
// data, cache and runtime folders. Target: at most 1.5 times the bare window.
import { spawn } from "node:child_process";
import path from "node:path";
import { APP, BUILD_DIR, appEnv, median, ms, printRatio, removeFolder, scratch } from "./support.mjs";

const ROUNDS = 9;
const TARGET_RATIO = 1.5;
const BARE = path.join(BUILD_DIR, "bench", "bare_webview");
const MARKER = "first paint: main";
const LIMIT_MS = 30000;

/** Starts `program`, answers the ms from spawning it to its first-paint line, then ends it. */
async function timeToFirstPaint(program) {
  const dirs = scratch();
  const env = { ...appEnv(dirs), PARVEL_REPORT_FIRST_PAINT: "1" };
  const start = performance.now();
  const child = spawn(program, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  const exited = new Promise((resolve) => child.once("exit", resolve));
  let log = "";
  try {
    return await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`${program}: no "${MARKER}" within ${LIMIT_MS} ms\n${log}`)), LIMIT_MS);
      child.stderr.on("data", (chunk) => {
        log += chunk;
        if (log.includes(MARKER)) {
          clearTimeout(timer);
          resolve(performance.now() - start);
        }
      });
      child.once("exit", (code) => {
        clearTimeout(timer);
        reject(new Error(`${program} ended (${code}) before "${MARKER}"\n${log}`));
      });
    });
  } finally {
    child.kill("SIGTERM");
    const killer = setTimeout(() => child.kill("SIGKILL"), 5000);
    await exited;
    clearTimeout(killer);
    removeFolder(dirs.root);
  }
}

export async function run() {
  console.log(`-- start-up to first paint: ${ROUNDS} starts of each program, alternating`);
  const programs = { app: APP, bare: BARE };
  for (const program of Object.values(programs)) await timeToFirstPaint(program);  // warm the file cache
  const times = { app: [], bare: [] };
  for (let round = 0; round < ROUNDS; round++) {
    const order = round % 2 ? ["bare", "app"] : ["app", "bare"];
    for (const name of order) times[name].push(await timeToFirstPaint(programs[name]));
  }
  const app = median(times.app);
  const bare = median(times.bare);
  console.log(`baseline, bare web view with a blank page: median ${ms(bare)} (${times.bare.map(ms).join(", ")})`);
  console.log(`application main window: median ${ms(app)} (${times.app.map(ms).join(", ")})`);
  printRatio("application / bare web view", app, bare, { text: `at most ${TARGET_RATIO}`, met: (r) => r <= TARGET_RATIO });
}
