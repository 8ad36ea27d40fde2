// The home view with many projects in the real application, beside a 10-project baseline started
// the same way in the same run. Needs an X display (bench/home_bench.sh provides one).
//  - first draw: from the click on the canvas's "back to home" button (its input event) to the end
//    of the first frame that shows the cards; the first round also loads the view's code. A second
//    figure runs on until the covers in sight have loaded and a frame has shown them.
//  - search keystroke: from the key's input event to the end of the next frame (the filtered list).
// "End of a frame": a task posted from that frame's animation callback, which runs once the frame
// has been drawn. Prints figures only; asserts nothing.
import { eventually, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { median, ms, removeFolder } from "../shell/support.mjs";
import { seedProjects } from "./projects.mjs";

const SIZES = [10, 1000];
const DRAW_ROUNDS = 6;
const KEY_ROUNDS = 6;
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
const WATCH_KEY = `${AFTER_FRAME}
  window.__benchKey = new Promise((resolve) => {
    let at;
    let script;
    addEventListener("input", (e) => { at = e.timeStamp; afterFrame().then((end) => resolve({ frame: end - at, script })); }, { capture: true, once: true });
    addEventListener("input", () => (script = performance.now() - at), { once: true });
  });`;

const awaitPage = (driver, name) => driver.executeAsyncScript(`window.${name}.then(arguments[0]);`);

const view = (driver) =>
  driver.executeScript("return !document.getElementById('splash') && document.querySelector('[data-page=\"app\"]')?.dataset.view");

async function measureSize(count) {
  const dirs = scratch();
  seedProjects(dirs.dataFolder, count);
  const app = await launch(dirs);
  const { driver } = app;
  try {
    await driver.manage().setTimeouts({ script: 60000 });
    const draws = [];
    for (let round = 0; round < DRAW_ROUNDS; round++) {
      await eventually(async () => (await view(driver)) === "canvas", "the canvas view", 30000);
      await driver.executeScript(WATCH_HOME_DRAW);
      await driver.findElement({ css: '.bare-canvas [aria-label="返回首页"]' }).click();
      draws.push(await awaitPage(driver, "__benchHomeDraw"));
      if (round + 1 < DRAW_ROUNDS) await driver.findElement({ css: '[data-section="main"] .project-card__name' }).click();
    }
    const field = driver.findElement({ css: ".home-search__field" });
    const keys = [];
    for (let round = 0; round < KEY_ROUNDS; round++) {
      for (const key of KEYS) {
        await driver.executeScript(WATCH_KEY);
        await field.sendKeys(key);
        keys.push(await awaitPage(driver, "__benchKey"));
      }
    }
    return { draws, keys };
  } finally {
    await app.stop();
    removeFolder(dirs.root);
  }
}

const list = (values) => values.map((v) => ms(v)).join(", ");
const verdict = (value, target) => `target at most ${target} ms: ${value <= target ? "met" : "MISSED"}`;

const results = {};
for (const count of SIZES) results[count] = await measureSize(count);
const [baseline, large] = SIZES;

console.log("-- home view, first draw: click on \"back to home\" (input event) to the end of the first frame showing the cards");
for (const count of SIZES) {
  const [first, ...warm] = results[count].draws;
  console.log(
    `${String(count).padStart(5)} projects: first (view's code loaded) ${ms(first.cards)}, later rounds median ${ms(median(warm.map((d) => d.cards)))} (${list(warm.map((d) => d.cards))})`,
  );
  console.log(
    `${" ".repeat(15)}to the covers in sight drawn (${first.shownCovers}): first ${ms(first.covers)}, later median ${ms(median(warm.map((d) => d.covers)))}`,
  );
}
const worstDraw = Math.max(results[large].draws[0].cards, median(results[large].draws.slice(1).map((d) => d.cards)));
console.log(`${large} against ${baseline}: first ${ms(results[large].draws[0].cards)} vs ${ms(results[baseline].draws[0].cards)}; ${verdict(worstDraw, TARGETS.draw)}`);

console.log("-- search keystroke: the key's input event to the end of the next frame (the filtered list); keys 1, 2, Backspace, Backspace");
const frames = (count) => results[count].keys.map((k) => k.frame);
for (const count of SIZES) {
  const { keys } = results[count];
  console.log(
    `${String(count).padStart(5)} projects: median ${ms(median(frames(count)))}, slowest ${ms(Math.max(...frames(count)))}; of which the page's script median ${ms(median(keys.map((k) => k.script)))} (${keys.length} keys: ${list(frames(count))})`,
  );
}
const keyMedian = median(frames(large));
console.log(`${large} against ${baseline}: median ${ms(keyMedian)} vs ${ms(median(frames(baseline)))}; ${verdict(keyMedian, TARGETS.key)}`);
