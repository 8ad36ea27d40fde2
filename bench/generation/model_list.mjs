// The model list benchmark: the real application under Xvfb through WebKitWebDriver, against the
// backend stand-in. An image node's model list is opened and scrolled with the stand-in's one image
// model, then with 12 (the fewest that scroll), then with 674, then with one again, in the same run; the figures of the long list are
// printed with their ratios to the short one's. Targets are printed, never asserted.
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { addToStore, openPanel, userToken } from "../../tests/e2e/support/generation.mjs";
import { eventually } from "../../tests/e2e/support/app.mjs";
import { ms } from "../shell/support.mjs";
import { frameLine, runFrames, step } from "../canvas/driving.mjs";
import { benchWithStandIn } from "./standIn.mjs";

const MODELS = 674;
const OPENINGS = 7;
/** The fewest models whose list scrolls: a baseline for scrolling, which the list of one cannot do. */
const SCROLLING_FEW = 12;
const RATIO_TARGET = 2;
const WORKFLOW = { id: "wf-1700000000300", name: "模型列表", nodes: [{ id: "img", type: "image", position: { x: 0, y: 0 }, data: { label: "" } }] };
const TRIGGER = '.react-flow__node[data-id="img"] .gen-model__trigger';

/** Image models of the stand-in's form, each with a description longer than its line. */
const moreModels = (first, count) =>
  Array.from({ length: count }, (_, i) => ({
    ...first,
    code: `bench-image-${i}`,
    name: `图像模型 ${i}`,
    remark: `第 ${i} 个图像模型：文生图、参考图生图与局部重绘，说明足够长，一行放不下，悬停时会滚动显示`,
  }));

/**
 * From the click's input event on the trigger to the first animation frame after the list is in
 * the page; with the longest gap between frames meanwhile.
 */
async function openOnce(driver) {
  await driver.executeScript(`
    window.__benchOpen = new Promise((resolve) => {
      document.addEventListener("click", (event) => {
        const start = event.timeStamp;
        let last = start, longest = 0, seen = false;
        const poll = (now) => {
          longest = Math.max(longest, now - last);
          last = now;
          if (seen) return resolve(JSON.stringify({ open: now - start, longest }));
          seen = document.querySelector(".gen-model__list") !== null;
          requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      }, { capture: true, once: true });
    });`);
  await driver.findElement({ css: TRIGGER }).click();
  const result = JSON.parse(await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.__benchOpen.then(done);"));
  await driver.findElement({ css: TRIGGER }).click();
  await eventually(async () => (await driver.findElements({ css: ".gen-model__list" })).length === 0, "the list closed");
  return result;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const SCROLL_SETUP = `return { list: document.querySelector(".gen-model__list") };`;
// Down the list a few rows a frame, back to the top at its end.
const SCROLL_STEP = `const room = Math.max(1, state.list.scrollHeight - state.list.clientHeight); state.list.scrollTop = (i * 131) % room;`;

async function measureList(driver, label) {
  const openings = [];
  for (let i = 0; i < OPENINGS; i++) openings.push(await step(`opening ${label}`, () => openOnce(driver)));
  await driver.findElement({ css: TRIGGER }).click();
  const options = await driver.executeScript(`return document.querySelector(".gen-model__list").scrollHeight`);
  const scroll = await step(`scrolling ${label}`, () => runFrames(driver, SCROLL_SETUP, SCROLL_STEP));
  await driver.findElement({ css: TRIGGER }).click();
  const figures = { open: median(openings.map((o) => o.open)), longest: median(openings.map((o) => o.longest)), scroll };
  console.log(`${label} (list ${options} px tall): opening median ${ms(figures.open)} (longest frame gap median ${ms(figures.longest)}) over ${OPENINGS} openings`);
  console.log(frameLine(`   scrolling a few rows a frame`, scroll));
  return figures;
}

async function catalogueOf(driver, count) {
  await eventually(async () => {
    await driver.findElement({ css: TRIGGER }).click();
    const shown = await driver.executeScript(`
      const list = document.querySelector(".gen-model__list");
      return list ? list.scrollHeight : 0;`);
    await driver.findElement({ css: TRIGGER }).click();
    return count === 1 ? shown > 0 && shown < 200 : count === SCROLLING_FEW ? shown > 400 && shown < 1000 : shown > 10000;
  }, `the list of ${count}`, 60000);
}

async function measure(driver, dirs, { backend, short }) {
  await openPanel(driver, "img");
  console.log(`-- opening (click to the first frame after the list is in the page) and scrolling an image node's model list`);
  await catalogueOf(driver, 1);
  const before = await measureList(driver, "1 model");
  await backend.control("models", "PUT", [...short, ...moreModels(short[0], SCROLLING_FEW - 1)]);
  await catalogueOf(driver, SCROLLING_FEW);
  const few = await measureList(driver, `${SCROLLING_FEW} models`);
  await backend.control("models", "PUT", [...short, ...moreModels(short[0], MODELS - 1)]);
  await catalogueOf(driver, MODELS);
  const long = await measureList(driver, `${MODELS} models`);
  await backend.control("models", "PUT", short);
  await catalogueOf(driver, 1);
  const after = await measureList(driver, "1 model again");
  const base = { open: Math.max(before.open, after.open), longest: Math.max(before.longest, after.longest), p95: Math.max(before.scroll.p95, after.scroll.p95) };
  const ratio = (value, baseline) => `${(value / baseline).toFixed(2)}x`;
  const verdict = (value, baseline) => (value / baseline <= RATIO_TARGET ? "met" : "MISSED");
  console.log(`ratios of ${MODELS} models to 1 model (the slower of its two runs), target <= ${RATIO_TARGET}x:`);
  console.log(`   opening ${ratio(long.open, base.open)} (${verdict(long.open, base.open)}), longest frame gap while opening ${ratio(long.longest, base.longest)} (${verdict(long.longest, base.longest)}), scrolling p95 ${ratio(long.scroll.p95, base.p95)} (${verdict(long.scroll.p95, base.p95)})`);
  // The list of one does not scroll: its frames show a list standing still.
  console.log(`   scrolling p95 against the ${SCROLLING_FEW}-model list, which scrolls: ${ratio(long.scroll.p95, few.scroll.p95)} (${verdict(long.scroll.p95, few.scroll.p95)})`);
}

await benchWithStandIn(
  "model list",
  async (dirs, backend) => {
    seedWorkflows(dirs, [WORKFLOW]);
    addToStore(dirs, { "auth-token": await userToken(backend) });
    return { short: await (await fetch(`${backend.base}/api/models`)).json() };
  },
  measure,
);
