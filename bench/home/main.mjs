// The home view with many projects in the real application, beside a 10-project baseline started
// the same way in the same run. Needs an X display (bench/home_bench.sh provides one).
//  - first draw: from the click on the canvas's "back to home" button (its input event) to the end
//    of the first frame that shows the cards; the first round is the view's first showing since the
//    start. A second figure runs on until the covers in sight have loaded and a frame has shown them.
//  - search keystroke: from the key's input event to the end of the next frame (the filtered list).
// "End of a frame": a task posted from that frame's animation callback, which runs once the frame
// has been drawn. Both applications run at once and take turns, round by round, so that a change
// in the machine's load meets both alike; the web process's CPU time per keystroke is printed too,
// as it depends less on that load. Prints figures only; asserts nothing.
import os from "node:os";
import { eventually, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { median, ms, removeFolder } from "../shell/support.mjs";
import { cpuMs, webProcessOf } from "../support/processes.mjs";
import { seedProjects } from "./projects.mjs";

const SIZES = [10, 1000];
const DRAW_ROUNDS = 8;
const KEY_ROUNDS = 8;
const BACKSPACE = "\uE003"; // the WebDriver key code
const KEYS = ["1", "2", BACKSPACE, BACKSPACE];
const TARGETS = { draw: 300, key: 50 };

// Page side. Event time stamps are on the page's clock (performance.now()).
const AFTER_FRAME = `const afterFrame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(() => r(performance.now()), 0)));`;

const WATCH_HOME_DRAW = `${AFTER_FRAME}
  window.__benchHomeDraw = new Promise((resolve) => {
    let clickAt = null;
    addEventListener("click", (e) => (clickAt = e.timeStamp), { capture: true, once: true });
    const inSight = (e) => { const r = e.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight; };
    const observer = new MutationObserver(async () => {
      if (clickAt === null || !document.querySelector('.home-view [data-section="main"] .project-card')) return;
      observer.disconnect();
      const cards = await afterFrame();
      const covers = [...document.querySelectorAll(".home-view img.project-card__cover-media")].filter(inSight);
      await Promise.all(covers.map((img) => img.complete || new Promise((r) => { img.onload = r; img.onerror = r; })));
      resolve({ cards: cards - clickAt, covers: (await afterFrame()) - clickAt, shownCovers: covers.length });
    });
    observer.observe(document.body, { childList: true, subtree: true });
  });`;

// The bubbling listener on the window runs after the page's own handlers and their rendering.
// Cards drawn anew (cells added), dropped (cells removed) and given another project in place by the
// keystroke, and how many were drawn after it.
const WATCH_KEY = `${AFTER_FRAME}
  window.__benchKey = new Promise((resolve) => {
    let at;
    let script;
    const changed = { added: 0, removed: 0, refilled: 0 };
    const cells = (nodes) => [...nodes].filter((n) => n.nodeType === 1 && n.classList.contains("home-grid__cell")).length;
    const observer = new MutationObserver((records) => {
      for (const record of records) {
        if (record.type === "attributes") {
          changed.refilled += 1;
          continue;
        }
        changed.added += cells(record.addedNodes);
        changed.removed += cells(record.removedNodes);
      }
    });
    observer.observe(document.querySelector(".home-view"), { childList: true, subtree: true, attributeFilter: ["data-project"] });
    addEventListener("input", (e) => {
      at = e.timeStamp;
      afterFrame().then((end) => {
        observer.disconnect();
        resolve({ frame: end - at, script, ...changed, drawn: document.querySelectorAll(".home-grid__cell").length });
      });
    }, { capture: true, once: true });
    addEventListener("input", () => (script = performance.now() - at), { once: true });
  });`;

const awaitPage = (driver, name) => driver.executeAsyncScript(`window.${name}.then(arguments[0]);`);

/** The canvas view takes clicks once it has loaded its workflow (its loading cover lies over it until then). */
const canvasShown = (driver) =>
  eventually(
    () => driver.executeScript("return !document.getElementById('splash') && document.querySelector('.canvas-view')?.dataset.ready === 'true'"),
    "the canvas view",
    30000,
  );

const view = (driver) =>
  driver.executeScript("return !document.getElementById('splash') && document.querySelector('[data-page=\"app\"]')?.dataset.view");

async function start(count) {
  const dirs = scratch();
  seedProjects(dirs.dataFolder, count);
  const app = await launch(dirs);
  await app.driver.manage().setTimeouts({ script: 60000 });
  await canvasShown(app.driver);
  return { count, dirs, app, driver: app.driver, draws: [], keys: [], keyCpu: 0 };
}

async function stop(run) {
  await run.app.stop();
  removeFolder(run.dirs.root);
}

/** Canvas to home, timed; then back to a project's canvas for the next round. */
async function drawRound(run, last) {
  const { driver } = run;
  await driver.executeScript(WATCH_HOME_DRAW);
  await driver.findElement({ css: '[data-view="canvas"] [aria-label="返回首页"]' }).click();
  run.draws.push(await awaitPage(driver, "__benchHomeDraw"));
  if (last) return;
  await driver.findElement({ css: '[data-section="main"] .project-card__name' }).click();
  await canvasShown(driver);
}

async function keyRound(run) {
  const { driver } = run;
  const field = driver.findElement({ css: ".home-search__field" });
  const web = webProcessOf(run.app.pid());
  const cpuBefore = cpuMs(web);
  for (const key of KEYS) {
    await driver.executeScript(WATCH_KEY);
    await field.sendKeys(key);
    run.keys.push(await awaitPage(driver, "__benchKey"));
  }
  run.keyCpu += cpuMs(web) - cpuBefore;
}

const list = (values) => values.map((v) => ms(v)).join(", ");
const verdict = (value, target) => `target at most ${target} ms: ${value <= target ? "met" : "MISSED"}`;
const label = (count) => `${String(count).padStart(5)} projects`;

function printDraws(runs) {
  console.log('-- home view, first draw: click on "back to home" (input event) to the end of the first frame showing the cards');
  for (const { count, draws } of runs) {
    const [first, ...warm] = draws;
    console.log(`${label(count)}: first after start ${ms(first.cards)}, later rounds median ${ms(median(warm.map((d) => d.cards)))} (${list(warm.map((d) => d.cards))})`);
    console.log(`${" ".repeat(15)}to the covers in sight drawn (${first.shownCovers}): first ${ms(first.covers)}, later median ${ms(median(warm.map((d) => d.covers)))}`);
  }
  const [baseline, large] = runs;
  const later = (run) => median(run.draws.slice(1).map((d) => d.cards));
  console.log(
    `${large.count} against ${baseline.count}: first ${ms(large.draws[0].cards)} vs ${ms(baseline.draws[0].cards)}, later ${ms(later(large))} vs ${ms(later(baseline))}; ${verdict(Math.max(large.draws[0].cards, later(large)), TARGETS.draw)}`,
  );
}

function printKeys(runs) {
  console.log("-- search keystroke: the key's input event to the end of the next frame (the filtered list); keys 1, 2, Backspace, Backspace");
  const frames = (run) => run.keys.map((k) => k.frame);
  for (const run of runs) {
    console.log(
      `${label(run.count)}: median ${ms(median(frames(run)))}, slowest ${ms(Math.max(...frames(run)))}; of which the page's script median ${ms(median(run.keys.map((k) => k.script)))}; web process CPU per key ${ms(run.keyCpu / run.keys.length)} (${run.keys.length} keys: ${list(frames(run))})`,
    );
    const perKey = (field) => (run.keys.reduce((sum, k) => sum + k[field], 0) / run.keys.length).toFixed(1);
    console.log(
      `${" ".repeat(15)}cards per key: ${perKey("added")} drawn anew, ${perKey("refilled")} given another project in place, ${perKey("removed")} dropped, ${perKey("drawn")} drawn after it`,
    );
  }
  const [baseline, large] = runs;
  console.log(`${large.count} against ${baseline.count}: median ${ms(median(frames(large)))} vs ${ms(median(frames(baseline)))}; ${verdict(median(frames(large)), TARGETS.key)}`);
}

// Which figures to take: "draw", "key" or both (the default); the keys need one drawing first.
const parts = process.argv.length > 2 ? process.argv.slice(2) : ["draw", "key"];
console.log(`machine: ${os.availableParallelism()} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} at the start`);
const runs = [];
try {
  for (const count of SIZES) runs.push(await start(count));
  const drawRounds = parts.includes("draw") ? DRAW_ROUNDS : 1;
  for (let round = 0; round < drawRounds; round++) for (const run of runs) await drawRound(run, round + 1 === drawRounds);
  if (parts.includes("key")) for (let round = 0; round < KEY_ROUNDS; round++) for (const run of runs) await keyRound(run);
} finally {
  for (const run of runs) await stop(run);
}
if (parts.includes("draw")) printDraws(runs);
if (parts.includes("key")) printKeys(runs);
console.log(`load average ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} at the end`);
