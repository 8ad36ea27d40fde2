import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { appTest, eventually } from "./support/app.mjs";
import { openWorkflowWindowPage, switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";

const canvasSetting = (driver, key) =>
  driver.executeScript(`return window.__PARVEL_AUTOMATION__.getSettings().canvas[arguments[0]]`, key);

const storedSettings = (dirs) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8")).settings;
  } catch {
    return undefined; // not written yet
  }
};

// Starts on a fresh profile: the workflow window's agent panel may save the settings at any moment
// (its readiness check fails here), and that write must not undo the other window's change.
const prepare = (dirs) => fs.mkdirSync(path.join(dirs.dataFolder, "canvases", WF), { recursive: true, mode: 0o700 });

appTest(
  "a value set in the main window's page is visible in a second window through the change event, and is in parvel2-store.json after the write delay",
  async ({ driver, dirs }) => {
    // The workflow window's page reads the settings before the change: only the change event can
    // bring the new value to it.
    await openWorkflowWindowPage(driver, WF);
    assert.equal(await canvasSetting(driver, "showMinimap"), false);

    await switchToLabel(driver, "main");
    await driver.executeScript(`
      const page = window.__PARVEL_AUTOMATION__;
      const settings = page.getSettings();
      page.saveSettings({ ...settings, canvas: { ...settings.canvas, showMinimap: true } });`);

    await switchToLabel(driver, `wf-${WF}`);
    await eventually(() => canvasSetting(driver, "showMinimap"), "the change in the workflow window");
    await eventually(() => storedSettings(dirs)?.canvas?.showMinimap === true, "the settings in the store file");
  },
  { prepare },
);

appTest(
  "two windows changing different settings at once both keep their change in parvel2-store.json",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, WF);

    // The main window keeps saving its change (as while dragging), so its write stays pending
    // while the workflow window writes.
    await switchToLabel(driver, "main");
    await driver.executeScript(`
      const page = window.__PARVEL_AUTOMATION__;
      const save = () => {
        const settings = page.getSettings();
        page.saveSettings({ ...settings, canvas: { ...settings.canvas, showMinimap: true } });
      };
      save();
      window.__keepSaving = setInterval(save, 100);`);

    await switchToLabel(driver, `wf-${WF}`);
    await driver.executeScript(`
      const page = window.__PARVEL_AUTOMATION__;
      const settings = page.getSettings();
      page.saveSettings({ ...settings, canvas: { ...settings.canvas, hideEdges: true } });
      return page.flushStores();`);
    const between = storedSettings(dirs)?.canvas;
    assert.deepEqual([between?.hideEdges, between?.showMinimap === true], [true, false], "the main window's write still pending");

    await switchToLabel(driver, "main");
    await driver.executeScript("clearInterval(window.__keepSaving)");
    await eventually(() => storedSettings(dirs)?.canvas?.showMinimap === true, "the main window's write");
    const { hideEdges, showMinimap } = storedSettings(dirs).canvas;
    assert.deepEqual({ hideEdges, showMinimap }, { hideEdges: true, showMinimap: true });
    await eventually(() => canvasSetting(driver, "hideEdges"), "the workflow window's change in the main window");
    await switchToLabel(driver, `wf-${WF}`);
    await eventually(() => canvasSetting(driver, "showMinimap"), "the main window's change in the workflow window");
  },
  { prepare },
);
