// The canvas benchmark: the real application under Xvfb (software rendering) through WebKitWebDriver.
// Prints frame times while a 1,000-node canvas is panned and 50 selected nodes are dragged, beside an
// empty canvas panned in the same run, and the time from a click on a workflow's card to the canvas
// view being ready, beside a 10-node workflow. Targets are printed, never asserted.
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { ms } from "../shell/support.mjs";
import { FRAMES, OPEN_STAGES, drawnNodes, frameLine, openFromCard, runFrames, stagesText, step, withCanvasApp, zoomText } from "./driving.mjs";
import { DRAG_END, DRAG_SETUP, DRAG_STEP, WHEEL_PAN_SETUP, WHEEL_PAN_STEP } from "./page.mjs";
import { bigCanvas } from "./workflows.mjs";

const OPEN_ROUNDS = 3;
const FRAME_TARGET_MS = 33;
const OPEN_TARGET_MS = 1500;
const DRAGGED = 50;

const EMPTY = { id: "wf-1700000000001", name: "空白画布", nodes: [], edges: [] };
const SMALL = { id: "wf-1700000000010", name: "十个节点", ...bigCanvas(10) };
const BIG = { id: "wf-1700000001000", name: "一千个节点", ...bigCanvas(1000) };

/** Selects free nodes drawn inside the window (members move with their group) and names one to grip. */
async function selectDrawnNodes(driver, count) {
  return driver.executeScript(`
    const count = arguments[0];
    const store = window.__PARVEL_AUTOMATION__.canvasStore;
    const free = new Set(store.getState().nodes.filter((n) => !n.parentId && n.type !== "group").map((n) => n.id));
    const inside = [...document.querySelectorAll('.react-flow__node')].filter((element) => {
      const box = element.getBoundingClientRect();
      return free.has(element.dataset.id) && box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
    }).map((element) => element.dataset.id).slice(0, count);
    store.getState().applyNodeChanges(store.getState().nodes.map((n) => ({ type: "select", id: n.id, selected: inside.includes(n.id) })));
    window.__benchDragGrip = [inside[Math.floor(inside.length / 2)]];
    return inside.length;`, count);
}

async function measureOpening(driver) {
  console.log("-- canvas: a click on a workflow's card to the canvas view ready");
  console.log("   start: the click's input event (its event time); end: the first animation frame in which the view");
  console.log("   reports ready (its stable-frames check passed). The canvas files were written just before the");
  console.log(`   start, so the page cache is warm. ${OPEN_ROUNDS} rounds, alternating, after the empty canvas opened at start.`);
  const opens = { small: [], big: [] };
  for (let round = 0; round < OPEN_ROUNDS; round++) {
    opens.small.push(await openFromCard(driver, SMALL));
    opens.big.push(await openFromCard(driver, BIG));
  }
  const readyOf = (open) => open.stages[OPEN_STAGES.length - 1];
  const report = (label, rounds, target) => {
    const middle = [...rounds].sort((a, b) => readyOf(a) - readyOf(b))[rounds.length >> 1];
    const verdict = target ? ` (target under ${target} ms: ${readyOf(middle) < target ? "met" : "MISSED"})` : "";
    console.log(`${label}: median ${ms(readyOf(middle))} (${rounds.map((r) => ms(readyOf(r))).join(", ")})${verdict}`);
    console.log(`   its stages, from the click: ${stagesText(middle)}`);
  };
  report(`baseline, ${SMALL.nodes.length}-node workflow`, opens.small);
  report(`${BIG.nodes.length}-node workflow (${BIG.edges.length} edges)`, opens.big, OPEN_TARGET_MS);
}

async function measureFrames(driver) {
  console.log("-- canvas: frame times, read with requestAnimationFrame");
  console.log(`   start: the animation frame of the first input event; end: the frame after the last (${FRAMES} frames,`);
  console.log("   one input event per frame: a wheel event on the canvas pane to pan, a mouse move to drag)");
  await openFromCard(driver, EMPTY);
  const empty = await runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP);
  console.log(frameLine(`baseline, empty canvas panned (zoom ${await zoomText(driver)})`, empty));

  await openFromCard(driver, BIG);
  const atOpen = await runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP);
  console.log(frameLine(`${BIG.nodes.length} nodes panned at the opened viewport (zoom ${await zoomText(driver)}, ${await drawnNodes(driver)} nodes drawn)`, atOpen, FRAME_TARGET_MS));

  // The zoom button fits every node: the most nodes the view ever draws at once.
  await driver.findElement({ css: '[aria-label="缩放选项"]' }).click();
  await driver.sleep(600);
  const fitted = await runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP);
  console.log(frameLine(`${BIG.nodes.length} nodes panned with all fitted (zoom ${await zoomText(driver)}, ${await drawnNodes(driver)} nodes drawn)`, fitted, FRAME_TARGET_MS));

  const selected = await step("select", () => selectDrawnNodes(driver, DRAGGED));
  const gripAt = () =>
    driver.executeScript("const id = window.__benchDragGrip[0]; return JSON.stringify(window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.find((n) => n.id === id).position);");
  const before = await step("grip", gripAt);
  const dragged = await step("drag", () => runFrames(driver, DRAG_SETUP, DRAG_STEP));
  await step("release", () => driver.executeScript(DRAG_END));
  if ((await step("grip after", gripAt)) === before) console.log("(the drag did not move the nodes: the figure below is not a drag)");
  console.log(frameLine(`${selected} selected nodes dragged (zoom ${await zoomText(driver)})`, dragged, FRAME_TARGET_MS));
  console.log(`p95 ratios to the empty canvas: panned ${(atOpen.p95 / empty.p95).toFixed(2)}x, fitted ${(fitted.p95 / empty.p95).toFixed(2)}x, dragged ${(dragged.p95 / empty.p95).toFixed(2)}x`);
}

const PARTS = { opening: measureOpening, frames: measureFrames };

/** Runs the parts named (all without names) against one application. */
export async function run(names) {
  const wanted = names.length ? names : Object.keys(PARTS);
  const unknown = wanted.filter((name) => !(name in PARTS));
  if (unknown.length) throw new Error(`unknown part ${unknown.join(", ")}; known: ${Object.keys(PARTS).join(", ")}`);
  // The main window opens the empty canvas first; the rest opens from the home view's cards.
  await withCanvasApp("canvas", (dirs) => seedWorkflows(dirs, [EMPTY, SMALL, BIG]), async (driver) => {
    for (const name of wanted) await PARTS[name](driver);
  });
}

await run(process.argv.slice(2)).catch((error) => {
  console.error(error.stack ?? error);
  process.exit(1);
});
