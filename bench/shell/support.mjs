// What the shell's benchmarks share: the application under WebKitWebDriver (the end-to-end
// harness's launcher), the page's own bridge client installed in the page, and the figures.
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launch, scratch } from "../../tests/e2e/support/app.mjs";

export { APP, BUILD_DIR, appEnv, scratch } from "../../tests/e2e/support/app.mjs";

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const BRIDGE_CLIENT = path.join(ROOT, "ui/native/bridge.ts");

/** The project the benchmarks' calls name; its folder is made as creating a project makes it. */
export const BENCH_WORKFLOW = "wf-1";

/**
 * Runs `body` against a freshly started application with its own folders (and `env` added). Media
 * are stored only into a project whose folder exists: the bench project's is there from the start.
 */
export async function withApp(body, env = {}) {
  const dirs = scratch();
  fs.mkdirSync(path.join(dirs.dataFolder, "canvases", BENCH_WORKFLOW), { recursive: true, mode: 0o700 });
  const app = await launch(dirs, env);
  try {
    // Long batches: the page's script may run for minutes.
    await app.driver.manage().setTimeouts({ script: 15 * 60 * 1000 });
    await installBridgeClient(app.driver);
    return await body(app);
  } finally {
    await app.stop();
    removeFolder(dirs.root);
  }
}

export function removeFolder(folder) {
  try {
    fs.rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  } catch {
    // a web process may still be writing its cache; the folder is temporary anyway
  }
}

/**
 * Puts ui/native/bridge.ts into the page as `window.__benchBridge`: the UI's bundle hides its
 * modules, so the same source is compiled here and evaluated in the page.
 */
export async function installBridgeClient(driver) {
  const ts = createRequire(path.join(ROOT, "ui/package.json"))("typescript");
  const { outputText } = ts.transpileModule(fs.readFileSync(BRIDGE_CLIENT, "utf8"), {
    compilerOptions: { module: ts.ModuleKind.CommonJS, target: ts.ScriptTarget.ES2022 },
  });
  await driver.executeScript(
    `const module = { exports: {} }; const exports = module.exports;\n${outputText}\nwindow.__benchBridge = module.exports;`,
  );
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

export function ms(value) {
  return value >= 100 ? `${value.toFixed(0)} ms` : value >= 1 ? `${value.toFixed(2)} ms` : `${value.toFixed(3)} ms`;
}

/** A ratio against the baseline, with its target when it has one; never a pass or fail of the run. */
export function printRatio(label, value, baseline, target) {
  const ratio = value / baseline;
  const verdict = target ? ` (target ${target.text}: ${target.met(ratio) ? "met" : "MISSED"})` : "";
  console.log(`${label}: ${ratio.toFixed(3)}x${verdict}`);
  return ratio;
}

/**
 * The shell's stage lines for `command` (PARVEL_REPORT_CALL_STAGES), in call order: each
 * `{ read, decode, run, back }` in ms.
 */
export function callStages(log, command) {
  const pattern = new RegExp(`^call stages: ${command.replace(/[|]/g, "\\|")} read (\\S+) decode (\\S+) run (\\S+) back (\\S+)$`, "gm");
  return [...log.matchAll(pattern)].map(([, read, decode, run, back]) => ({
    read: Number(read), decode: Number(decode), run: Number(run), back: Number(back),
  }));
}
