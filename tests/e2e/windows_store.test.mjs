import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { AGENT_PANEL_HIDDEN, appTest, eventually } from "./support/app.mjs";
import { openWorkflowWindowPage, switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";

const showMinimap = (driver) =>
  driver.executeScript("return window.__PARVEL_AUTOMATION__.getSettings().canvas.showMinimap");

const storedSettings = (dirs) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8")).settings;
  } catch {
    return undefined; // not written yet
  }
};

appTest(
  "a value set in the main window's page is visible in a second window through the change event, and is in parvel2-store.json after the write delay",
  async ({ driver, dirs }) => {
    // The workflow window's page reads the settings before the change: only the change event can
    // bring the new value to it.
    await openWorkflowWindowPage(driver, WF);
    assert.equal(await showMinimap(driver), false);

    await switchToLabel(driver, "main");
    await driver.executeScript(`
      const page = window.__PARVEL_AUTOMATION__;
      const settings = page.getSettings();
      page.saveSettings({ ...settings, canvas: { ...settings.canvas, showMinimap: true } });`);

    await switchToLabel(driver, `wf-${WF}`);
    await eventually(() => showMinimap(driver), "the change in the workflow window");
    await eventually(() => storedSettings(dirs)?.canvas?.showMinimap === true, "the settings in the store file");
  },
  {
    prepare(dirs) {
      fs.mkdirSync(path.join(dirs.dataFolder, "canvases", WF), { recursive: true, mode: 0o700 });
      // Not about the agent: on a fresh profile its failed readiness check writes the settings too.
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(AGENT_PANEL_HIDDEN));
    },
  },
);
