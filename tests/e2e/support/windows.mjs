// Windows of the application as the tests see them: by label through WebDriver, and as X11
// client windows (size hints, frame, geometry, focus) through xprop and xwininfo.
import { execFileSync } from "node:child_process";
import assert from "node:assert/strict";
import { call, eventually } from "./app.mjs";

/** Makes the WebDriver session act on the window with this label; returns its handle. */
export async function switchToLabel(driver, label) {
  for (const handle of await driver.getAllWindowHandles()) {
    try {
      await driver.switchTo().window(handle);
      const current = await driver.executeScript("return window.__PARVEL__ && window.__PARVEL__.label");
      if (current === label) return handle;
    } catch {
      // a window that went away meanwhile
    }
  }
  throw new Error(`no window labelled ${label}`);
}

/** The automation global appears at the end of the page's start-up. */
export function pageStarted(driver) {
  return eventually(() => driver.executeScript("return !!window.__PARVEL_AUTOMATION__"), "the page's start-up");
}

/**
 * From the started main window, opens the workflow's window and makes the session act on it once its
 * page has started too.
 */
export async function openWorkflowWindowPage(driver, workflowId) {
  await pageStarted(driver);
  const opened = await call(driver, "open_workflow_window", { workflowId });
  assert.equal(opened.status, 200, opened.text);
  await eventually(async () => (await driver.getAllWindowHandles()).length === 2, "the workflow window");
  await switchToLabel(driver, `wf-${workflowId}`);
  await pageStarted(driver);
}

/** The labels of the application's windows, as the page of `main` sees them. */
export async function windowLabels(driver) {
  return JSON.parse((await call(driver, "plugin:window|get_all_windows")).text);
}

function run(program, args) {
  return execFileSync(program, args, { encoding: "utf8" });
}

/** Every managed client window with its title, size hints, frame and geometry. */
export function clientWindows() {
  const list = run("xprop", ["-root", "_NET_CLIENT_LIST"]).match(/0x[0-9a-f]+/g) ?? [];
  return list.map((id) => {
    const props = run("xprop", ["-id", id, "WM_NAME", "WM_NORMAL_HINTS", "_NET_FRAME_EXTENTS"]);
    const info = run("xwininfo", ["-id", id]);
    const number = (pattern) => Number(info.match(pattern)?.[1]);
    const hint = (what) => {
      const m = props.match(new RegExp(`program specified ${what} size: (\\d+) by (\\d+)`));
      return m ? [Number(m[1]), Number(m[2])] : null;
    };
    return {
      id,
      name: props.match(/WM_NAME\([^)]*\) = "(.*)"/)?.[1] ?? "",
      minSize: hint("minimum"),
      maxSize: hint("maximum"),
      frame: props.match(/_NET_FRAME_EXTENTS\(CARDINAL\) = ([\d, ]+)/)?.[1] ?? null,
      x: number(/Absolute upper-left X:\s+(-?\d+)/),
      y: number(/Absolute upper-left Y:\s+(-?\d+)/),
      width: number(/Width:\s+(\d+)/),
      height: number(/Height:\s+(\d+)/),
      mapped: /Map State: IsViewable/.test(info),
    };
  });
}

export function activeWindowName() {
  const active = run("xprop", ["-root", "_NET_ACTIVE_WINDOW"]).match(/0x[0-9a-f]+/);
  if (!active || active[0] === "0x0") return "";
  return run("xprop", ["-id", active[0], "WM_NAME"]);
}
