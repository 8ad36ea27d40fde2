// Reading and driving the canvas view from end-to-end tests.
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { actUntil, AGENT_PANEL_HIDDEN, eventually } from "./app.mjs";

/** Writes workflows to disk with the given documents; the main window opens the first on its canvas. */
export function seedWorkflows(dirs, workflows) {
  const index = workflows.map(({ id, name }, i) => ({ id, name, createdAt: 1, updatedAt: 10 - i }));
  for (const { id, nodes = [], edges = [] } of workflows) {
    const folder = path.join(dirs.dataFolder, "canvases", id);
    fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
    fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes, edges } }));
  }
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  fs.writeFileSync(
    path.join(dirs.dataFolder, "parvel2-store.json"),
    JSON.stringify({ "last-view": "canvas", "last-workflow": workflows[0].id, ...AGENT_PANEL_HIDDEN }),
  );
}

/** Waits for the view of the workflow to be ready and the splash to be gone: the first view after the start may take long on a busy machine. */
export function canvasReady(driver, workflowId) {
  return eventually(
    () =>
      driver.executeScript(
        `const view = document.querySelector('.canvas-view[data-canvas-workflow="' + arguments[0] + '"]');
         return !!view && view.dataset.ready === "true" && !document.getElementById("splash");`,
        workflowId,
      ),
    `the canvas of ${workflowId} ready`,
  );
}

/**
 * In the page, defines `shownMatrix()`: the matrix that places canvas points in the pane. Zoomed far
 * out the viewport element only translates and its children carry the scale, so both count.
 */
export const SHOWN_MATRIX = `
  const shownMatrix = () => {
    const matrixOf = (element) => new DOMMatrix(getComputedStyle(element).transform.replace(/^none$/, ""));
    const viewport = document.querySelector(".react-flow__viewport");
    return matrixOf(viewport).multiply(matrixOf(viewport.querySelector(".react-flow__nodes")));
  };`;

/** The shown viewport as {x, y, zoom}, read from the component's transforms. */
export async function shownViewport(driver) {
  return driver.executeScript(`${SHOWN_MATRIX} const { a, e, f } = shownMatrix(); return { x: e, y: f, zoom: a };`);
}

/** The page's canvas store, read in the page. */
export function storeState(driver, expression) {
  return driver.executeScript(`const state = window.__PARVEL_AUTOMATION__.canvasStore.getState(); return ${expression};`);
}

export function nodeElement(driver, nodeId) {
  return driver.findElement(By.css(`.react-flow__node[data-id="${nodeId}"]`));
}

/**
 * Clicks a node until it is the whole selection. A click the busy page drops is given again, only
 * while the node is not yet selected, never soon enough after the last to make a double-click
 * (which would open a text node's editor).
 */
export async function clickToSelect(driver, nodeId) {
  const selected = () => storeState(driver, "state.nodes.filter((n) => n.selected).map((n) => n.id).join()");
  await actUntil(
    async () => {
      if ((await selected()) !== nodeId) await nodeElement(driver, nodeId).click();
    },
    async () => (await selected()) === nodeId,
    `${nodeId} selected`,
  );
}

/**
 * Makes the nodes `ids` the whole selection: a click on the first, then a Ctrl-click on each node
 * still missing. A busy page may drop a click, or the modifier of a click given right after an
 * earlier one (that node then becomes the selection alone, and the Ctrl-clicks that follow bring the
 * others back). Only an unselected node is Ctrl-clicked, so none is taken back out, and a click is
 * given again only after a wait, so no two make a double-click (which opens a text node's editor).
 */
export async function selectNodes(driver, ids) {
  await clickToSelect(driver, ids[0]);
  const selection = () => storeState(driver, "state.nodes.filter((n) => n.selected).map((n) => n.id)");
  await actUntil(
    async () => {
      const now = await selection();
      const missing = ids.find((id) => !now.includes(id));
      if (missing) await driver.actions().keyDown(Key.CONTROL).click(nodeElement(driver, missing)).keyUp(Key.CONTROL).perform();
    },
    async () => {
      const now = await selection();
      return now.length === ids.length && ids.every((id) => now.includes(id));
    },
    `${ids.join(", ")} selected`,
    { attempts: ids.length + 2 },
  );
}

/** Draws a selection box from one canvas point to another, as the user drags it over the pane. */
export async function boxSelect(driver, from, to) {
  // Where the points lie on the screen: the viewport places canvas points in the pane.
  const viewport = await shownViewport(driver);
  const pane = await driver.findElement(By.css(".react-flow")).getRect();
  const screen = ({ x, y }) => ({ x: Math.round(pane.x + viewport.x + x * viewport.zoom), y: Math.round(pane.y + viewport.y + y * viewport.zoom) });
  await driver.actions().move(screen(from)).press().move({ ...screen(to), duration: 300 }).release().perform();
}

/** The ids of the nodes the canvas draws, sorted. */
export const drawnNodeIds = (driver) =>
  driver.executeScript(`return [...document.querySelectorAll(".react-flow__node[data-id]")].map((el) => el.dataset.id).sort();`);

/** Drags with the primary button from the centre of an element to a point of the window. */
export async function dragFromElementTo(driver, element, to) {
  await driver.actions().move({ origin: element }).press().move({ x: to.x, y: to.y, duration: 150 }).release().perform();
}

/** Leaves the canvas by its toolbar, which takes clicks once the view has loaded its workflow (a moment after it switches). */
export async function goHome(driver) {
  await eventually(() => driver.executeScript("return document.querySelector('.canvas-view')?.dataset.ready === 'true'"), "the canvas view ready");
  const button = await eventually(async () => (await driver.findElements(By.css('[aria-label="返回首页"]')))[0], "the way home");
  await button.click();
}

export const homeShown = (driver) =>
  eventually(() => driver.executeScript("return document.querySelector('[data-page=\"app\"]').dataset.view === 'home'"), "home");

/** Opens the project's card in the home view's main section. */
export async function openCard(driver, id) {
  const card = By.css(`[data-section="main"] [data-project="${id}"]`);
  // The home view lays its cards out after they appear: click once the card stays put.
  let last = null;
  await eventually(async () => {
    const cards = await driver.findElements(card);
    const rect = cards.length > 0 ? JSON.stringify(await cards[0].getRect()) : null;
    const settled = rect !== null && rect === last;
    last = rect;
    return settled;
  }, `the card of ${id} in place`);
  await driver.findElement(card).click();
}
