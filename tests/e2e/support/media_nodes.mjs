// Driving media nodes on the canvas from end-to-end tests: their menus, headers and toasts.
import { By } from "selenium-webdriver";
import { eventually } from "./app.mjs";
import { nodeElement } from "./canvasView.mjs";

/** The node's data in the page's canvas store. */
export function nodeData(driver, nodeId) {
  return driver.executeScript(
    "return window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.find((node) => node.id === arguments[0])?.data ?? null",
    nodeId,
  );
}

/** Waits until the node's data passes the check; answers it. */
export function nodeDataWhen(driver, nodeId, check, what) {
  return eventually(
    async () => {
      const data = await nodeData(driver, nodeId);
      return data && check(data) && data;
    },
    what,
  );
}

/** Right-clicks the node and answers its menu, found by its label. */
export async function openNodeMenu(driver, nodeId, menuLabel) {
  await driver.actions().contextClick(await nodeElement(driver, nodeId)).perform();
  return eventually(async () => (await driver.findElements(By.css(`[role="menu"][aria-label="${menuLabel}"]`)))[0], `the menu ${menuLabel}`);
}

export async function pickMenuEntry(menu, label) {
  await (await menu.findElement(By.xpath(`.//button[@role='menuitem' and text()='${label}']`))).click();
}

/** The text of the node's header (icon, title, natural size). */
export function headerText(driver, nodeId) {
  return driver.executeScript(
    "return document.querySelector(`.react-flow__node[data-id=\"${arguments[0]}\"] .media-node__header`)?.textContent ?? ''",
    nodeId,
  );
}

/** Waits for a toast whose text includes the text. */
export function toastShown(driver, text) {
  return eventually(
    () => driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].some((t) => t.textContent.includes(arguments[0]))", text),
    `the toast ${text}`,
  );
}
