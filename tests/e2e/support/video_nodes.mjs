// Video nodes on the canvas from end-to-end tests: their elements, their player bars, and the nodes
// their tools make.
import assert from "node:assert/strict";
import { By } from "selenium-webdriver";
import { eventually } from "./app.mjs";
import { storeState } from "./canvasView.mjs";

/** A script expression for the node's video element. */
export const videoOf = (id) => `document.querySelector('.react-flow__node[data-id="${id}"] video')`;

/** The node's video element, once its metadata is loaded. */
export async function loadedVideo(driver, id) {
  await eventually(() => driver.executeScript(`const v = ${videoOf(id)}; return !!v && v.readyState >= 1;`), `the metadata of ${id}`);
  return driver.findElement(By.css(`.react-flow__node[data-id="${id}"] video`));
}

/** Moves the pointer over the node's video, which shows its player bar. */
export async function showBar(driver, id) {
  const video = await loadedVideo(driver, id);
  await driver.actions().move({ origin: video }).perform();
  const bar = By.css(`.react-flow__node[data-id="${id}"] [data-player-bar]`);
  await eventually(async () => (await driver.findElements(bar)).length > 0, `the player bar of ${id}`);
  return driver.findElement(bar);
}

/** The node with the label, or null. */
export const nodeLabelled = (driver, label) => storeState(driver, `state.nodes.find((n) => n.data.label === ${JSON.stringify(label)}) ?? null`);

/**
 * As drawn (title and body; a selected node's panel aside), no two of the canvas's `count` nodes
 * cover each other. The zoom button fits them all into view, where they are drawn.
 */
export async function nodesDrawnApart(driver, count) {
  await driver.findElement(By.css('button[aria-label="缩放选项"]')).click();
  const boxes = await eventually(async () => {
    const drawn = await driver.executeScript(`
      return [...document.querySelectorAll(".react-flow__node")].flatMap((node) => {
        const header = node.querySelector(".media-node__header");
        const body = node.querySelector(".media-node__body");
        if (!header || !body) return [];
        const top = header.getBoundingClientRect().top;
        const { left, width, bottom } = body.getBoundingClientRect();
        return [{ id: node.dataset.id, x: left, y: top, width, height: bottom - top }];
      });`);
    return drawn.length === count && drawn;
  }, "every node drawn");
  for (const a of boxes) {
    for (const b of boxes) {
      const apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
      assert.ok(a === b || apart, `${a.id} and ${b.id} overlap`);
    }
  }
}

