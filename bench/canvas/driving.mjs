// Driving the canvas view of the application from a benchmark: opening a workflow from its card
// with the stages of the opening, frame runs and their printed lines.
import os from "node:os";
import { eventually, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { ms, removeFolder } from "../shell/support.mjs";
import { RUN_FRAMES, frameFigures } from "./page.mjs";

export const FRAMES = 240;

const VIEW_OF_APP = `return document.querySelector('[data-page="app"]')?.dataset.view ?? null`;

export async function showHome(driver) {
  const shown = await eventually(() => driver.executeScript(VIEW_OF_APP), "the application's page", 30000);
  if (shown !== "home") {
    await driver.findElement({ css: '.canvas-left-toolbar [aria-label="返回首页"]' }).click();
  }
  await eventually(async () => (await driver.executeScript(VIEW_OF_APP)) === "home" && driver.executeScript("return !document.getElementById('splash')"), "the home view", 30000);
}

/** The stages of an opening, each the first animation frame in which it holds. */
export const OPEN_STAGES = ["page switched to the canvas", "view mounted", "document in the store", "first node drawn", "ready"];

/**
 * From the click's input event on the card (its event time) to the first animation frame in which
 * the canvas view reports itself ready for that workflow; answers ms per stage, the last being ready.
 */
export async function openFromCard(driver, workflow) {
  await showHome(driver);
  await driver.executeScript(`
    const id = arguments[0];
    window.__benchOpen = new Promise((resolve) => {
      document.addEventListener("click", (event) => {
        const start = event.timeStamp;
        const stages = [];
        // The longest gap between frames before each stage: main-thread work, where waiting shows none.
        const gaps = [];
        let last = start;
        let mostDrawn = 0;
        const poll = (now) => {
          mostDrawn = Math.max(mostDrawn, document.querySelectorAll(".react-flow__node").length);
          const stage = stages.length;
          gaps[stage] = Math.max(gaps[stage] ?? 0, now - last);
          last = now;
          const view = document.querySelector('.canvas-view[data-canvas-workflow="' + id + '"]');
          const held = [
            document.querySelector('[data-page="app"]')?.dataset.view === "canvas",
            !!view,
            window.__PARVEL_AUTOMATION__.canvasStore.getState().workflowId === id,
            !!view && (view.querySelector(".react-flow__node") !== null || window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.length === 0),
            !!view && view.dataset.ready === "true",
          ];
          for (let at = stages.length; at < held.length && held[at]; at++) stages[at] = now - start;
          if (stages.length === held.length) resolve(JSON.stringify({ stages, gaps, mostDrawn }));
          else requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      }, { capture: true, once: true });
    });`, workflow.id);
  const card = { css: `[data-section="main"] [data-project="${workflow.id}"]` };
  await eventually(async () => (await driver.findElements(card)).length > 0, `the card of ${workflow.name}`, 30000);
  await driver.findElement(card).click();
  return JSON.parse(await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.__benchOpen.then(done);"));
}

export const stagesText = ({ stages, gaps, mostDrawn }) =>
  OPEN_STAGES.map((name, at) => `${name} ${ms(stages[at])} (longest frame gap ${ms(gaps[at] ?? 0)})`).join(", ") +
  `; at most ${mostDrawn} nodes drawn in one frame`;

export async function runFrames(driver, setup, step) {
  // Answered as text: a structured result sometimes fails to cross the driver.
  const result = JSON.parse(await driver.executeAsyncScript(RUN_FRAMES, FRAMES, setup, step));
  if (!Array.isArray(result)) throw new Error(`frame run failed: ${result?.error}`);
  return frameFigures(result);
}

export const drawnNodes = (driver) => driver.executeScript("return document.querySelectorAll('.react-flow__node').length");
export const zoomText = (driver) => driver.executeScript(`return document.querySelector('[aria-label="缩放选项"]')?.textContent ?? "?"`);

export function frameLine(label, figures, target) {
  // How many frames are over the target shows how near the p95 (the 12th-worst of 240) is to it.
  const over = target ? figures.sorted.filter((delta) => delta > target).length : 0;
  const verdict = target ? ` (target p95 <= ${target} ms: ${figures.p95 <= target ? "met" : "MISSED"}; ${over} frame${over === 1 ? "" : "s"} over it)` : "";
  return `${label}: p95 ${ms(figures.p95)}, p50 ${ms(figures.p50)}, max ${ms(figures.max)} over ${figures.frames} frames${verdict}`;
}

/** Names the step that failed. */
export async function step(name, body) {
  try {
    return await body();
  } catch (error) {
    throw new Error(`${name}: ${error.message}`);
  }
}


/**
 * Seeds a scratch data folder (`seed` gets its folders and may answer what it made; the first workflow
 * seeded is the one the main window opens), starts the application, waits for that view to be ready
 * and runs `body` with the driver, the folders and what `seed` answered; stops the application and
 * removes the folder afterwards.
 */
export async function withCanvasApp(title, seed, body) {
  const dirs = scratch();
  const seeded = await seed(dirs);
  const app = await launch(dirs);
  try {
    // A slow frame run at the fitted zoom may take minutes on a loaded machine.
    await app.driver.manage().setTimeouts({ script: 10 * 60 * 1000 });
    const shown = `const view = document.querySelector('.canvas-view'); return !!view && view.dataset.ready === "true" && !document.getElementById("splash");`;
    await eventually(() => app.driver.executeScript(shown), "the first canvas ready", 60000);
    // Other work on the machine shows in every figure.
    console.log(`-- ${title} (load average at start: ${os.loadavg().map((l) => l.toFixed(1)).join(", ")} on ${os.cpus().length} cores)`);
    await body(app.driver, dirs, seeded);
  } finally {
    await app.stop();
    removeFolder(dirs.root);
  }
}
