// The display's clipboard and several workflow windows, for the copy-and-paste tests.
import { spawn, execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { Key } from "selenium-webdriver";
import { call, eventually, WAIT_LIMIT_MS } from "./app.mjs";
import { pageStarted, switchToLabel } from "./windows.mjs";

export const NODES_FORMAT = "com.norvane.parvel2-nodes-v1";

/** Opens one more workflow window from the window the session acts on, and switches to it. */
export async function openAnotherWorkflowWindow(driver, workflowId) {
  const before = (await driver.getAllWindowHandles()).length;
  const opened = await call(driver, "open_workflow_window", { workflowId });
  assert.equal(opened.status, 200, opened.text);
  await eventually(async () => (await driver.getAllWindowHandles()).length === before + 1, "the workflow window");
  await switchToLabel(driver, `wf-${workflowId}`);
  await pageStarted(driver);
  await canvasShown(driver, workflowId);
}

/** Waits until the page's canvas store holds the workflow and its canvas is drawn. */
export function canvasShown(driver, workflowId) {
  return eventually(
    () =>
      driver.executeScript(
        `const page = window.__PARVEL_AUTOMATION__;
         return !!page && page.canvasStore.getState().workflowId === arguments[0] &&
           !!document.querySelector(".react-flow__pane") && !document.getElementById("splash");`,
        workflowId,
      ),
    `the canvas of ${workflowId}`,
  );
}

/** Moves the pointer over the canvas, so that pasted nodes land there, and presses Ctrl with the key. */
export async function pressOnCanvas(driver, key, at = { x: 400, y: 300 }) {
  const pane = await driver.findElement({ css: ".react-flow__pane" });
  const rect = await pane.getRect();
  await driver.actions().move({ x: Math.round(rect.x + at.x), y: Math.round(rect.y + at.y) }).perform();
  await driver.actions().keyDown(Key.CONTROL).sendKeys(key).keyUp(Key.CONTROL).perform();
}

/** The clipboard content of one target, or null when the clipboard does not offer it. */
export function clipboardTarget(target) {
  try {
    return execFileSync("xclip", ["-selection", "clipboard", "-o", "-t", target], {
      encoding: "utf8",
      timeout: WAIT_LIMIT_MS,
      stdio: ["ignore", "pipe", "ignore"],
    });
  } catch {
    return null;
  }
}

/**
 * Puts a text on the clipboard under one target, as another program would, until `stop()`. xclip
 * serves it in the foreground so that its process is ours to end.
 */
export async function serveClipboard(target, text) {
  const child = spawn("xclip", ["-selection", "clipboard", "-quiet", "-t", target, "-i"], { stdio: ["pipe", "ignore", "ignore"] });
  child.stdin.end(text);
  await eventually(() => clipboardTarget(target) === text, "xclip to own the clipboard");
  return {
    stop() {
      if (child.exitCode === null) child.kill();
    },
  };
}
