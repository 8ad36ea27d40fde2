// Where the time of the fitted pan's frames goes: the 1,000-node canvas fitted (zoom 10 %) and
// panned as the canvas benchmark pans it, recorded by WebKit's inspector timeline, each frame
// split into script, style, layout, paint, composite, the rest of the rendering update and idle.
// Run through bench/support/timeline_bench.sh; TIMELINE_CSS adds a style sheet before the run
// (an experiment: what a frame costs without a part).
import fs from "node:fs";
import { scratch } from "../../tests/e2e/support/app.mjs";
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { removeFolder } from "../shell/support.mjs";
import { launchInspected } from "../support/inspector.mjs";
import { FRAMES, frameLine } from "./driving.mjs";
import { RUN_FRAMES, WHEEL_PAN_SETUP, WHEEL_PAN_STEP, frameFigures } from "./page.mjs";
import { breakdownTable, frameBreakdowns } from "./timelineFrames.mjs";
import { bigCanvas } from "./workflows.mjs";

const FRAME_TARGET_MS = 33;
const BIG = { id: "wf-1700000001000", name: "一千个节点", ...bigCanvas(1000) };
const [preload, recordsOut] = process.argv.slice(2);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(page, expression, what, limitMs = 60000) {
  const end = Date.now() + limitMs;
  while (!(await page.evaluate(expression))) {
    if (Date.now() > end) throw new Error(`waited in vain for ${what}`);
    await sleep(200);
  }
}

/** Starts the benchmark's own frame run in the page; its deltas land in `window.__timelineRun`. */
const startFrameRun = (frames) =>
  `window.__timelineRun = null;
   (function () { ${RUN_FRAMES} }).apply(null, [${frames}, ${JSON.stringify(WHEEL_PAN_SETUP)}, ${JSON.stringify(WHEEL_PAN_STEP)}, (deltas) => (window.__timelineRun = deltas)]);
   true`;

const addStyleSheet = (css) => `(() => { const sheet = document.createElement("style"); sheet.textContent = ${JSON.stringify(css)}; document.head.append(sheet); return true; })()`;

async function recordTimeline(page, body) {
  const records = [];
  page.on("Timeline.eventRecorded", ({ record }) => records.push(record));
  // The page's inspector clock runs only once the Page domain or the instruments are set up.
  await page.send("Page.enable");
  await page.send("Timeline.enable");
  await page.send("Timeline.setInstruments", { instruments: ["Timeline"] });
  await page.send("Timeline.start", { maxCallStackDepth: 0 });
  await body();
  await page.send("Timeline.stop");
  await sleep(500);
  return records;
}

const dirs = scratch();
seedWorkflows(dirs, [BIG]);
const page = await launchInspected(dirs, { preload });
try {
  await until(page, `document.querySelector('.canvas-view')?.dataset.ready === "true" && !document.getElementById("splash")`, "the canvas");
  if (process.env.TIMELINE_CSS) await page.evaluate(addStyleSheet(process.env.TIMELINE_CSS));
  await page.evaluate(`document.querySelector('[aria-label="缩放选项"]').click()`);
  await sleep(1000);
  const zoom = await page.evaluate(`document.querySelector('[aria-label="缩放选项"]').textContent`);
  const drawn = await page.evaluate(`document.querySelectorAll('.react-flow__node').length`);

  let deltas = [];
  const records = await recordTimeline(page, async () => {
    await page.evaluate(startFrameRun(FRAMES));
    await until(page, "window.__timelineRun !== null", "the frame run", 10 * 60 * 1000);
    deltas = JSON.parse(await page.evaluate("window.__timelineRun"));
  });
  if (recordsOut) fs.writeFileSync(recordsOut, JSON.stringify(records));

  console.log(`-- fitted pan under the inspector's timeline (zoom ${zoom}, ${drawn} nodes drawn; the recording itself slows script most)`);
  console.log(frameLine("page frames", frameFigures(deltas), FRAME_TARGET_MS));
  console.log(breakdownTable(frameBreakdowns(records), { limit: FRAME_TARGET_MS }));
} finally {
  await page.stop();
  removeFolder(dirs.root);
}
