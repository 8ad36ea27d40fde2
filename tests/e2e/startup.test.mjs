import assert from "node:assert/strict";
import { execFileSync, spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { AGENT_PANEL_HIDDEN, APP, appEnv, appTest, call, eventually, saveScreenshot, splashGone, WAIT_LIMIT_MS } from "./support/app.mjs";
import { pixelAt } from "./support/png.mjs";

/** The focused window's name; "" while focus passes between windows (none active, or one gone). */
function activeWindowName() {
  const active = execFileSync("xprop", ["-root", "_NET_ACTIVE_WINDOW"], { encoding: "utf8" }).match(/0x[0-9a-f]+/);
  if (!active || Number(active[0]) === 0) return "";
  try {
    return execFileSync("xprop", ["-id", active[0], "WM_NAME"], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch {
    return "";
  }
}

appTest(
  "the main window starts frameless, is shown by the setup hook with the theme colour, after the migration",
  async ({ driver, dirs }) => {
    assert.equal(await driver.getTitle(), "Parvel 2");
    assert.equal(await driver.executeScript("return window.__PARVEL__.label"), "main");
    // The root is drawn once the page's start-up has opened its stores.
    const pageKind = () => driver.executeScript("return document.querySelector('[data-page]')?.dataset.page");
    assert.equal(await eventually(pageKind, "the page's root"), "app");
    const rect = await driver.manage().window().getRect();
    assert.equal(rect.width, 1280);
    assert.equal(rect.height, 800);
    // Undecorated: openbox draws no frame around it.
    const frame = execFileSync("xprop", ["-name", "Parvel 2", "_NET_FRAME_EXTENTS"], { encoding: "utf8" });
    assert.match(frame, /= 0, 0, 0, 0/);
    // Once the splash has gone, the page shows the light background below its views.
    await splashGone(driver);
    // The view may show the splash's last frame for a moment after it has left the page.
    const background = () => driver.takeScreenshot().then((shot) => pixelAt(Buffer.from(shot, "base64"), 640, 600));
    await eventually(async () => (await background()).join() === "245,245,245", "the light page background");
    await saveScreenshot(driver, "main-window-started");
    // The legacy data folder was moved into place before anything else touched the data folder.
    assert.equal(fs.existsSync(path.join(dirs.data, "com.norvane.aiparvel")), false);
    assert.equal(JSON.parse((await call(driver, "workflow_exists", { workflowId: "wf-7" })).text), true);
    assert.ok(fs.existsSync(path.join(dirs.dataFolder, "parvel2-store.json")));
    assert.ok(fs.statSync(path.join(dirs.dataFolder, "agent", "home")).isDirectory());
  },
  {
    prepare(dirs) {
      const legacy = path.join(dirs.data, "com.norvane.aiparvel");
      fs.mkdirSync(path.join(legacy, "canvases", "wf-7"), { recursive: true });
      fs.writeFileSync(path.join(legacy, "canvases", "wf-7", "canvas.json"), "{}");
      fs.writeFileSync(path.join(legacy, "ai-parvel-store.json"), JSON.stringify(AGENT_PANEL_HIDDEN));
    },
  },
);

appTest("a second launch focuses main and exits 0", async ({ driver, dirs }) => {
  await eventually(() => activeWindowName().includes("Parvel 2"), "main to take the focus");
  const other = spawn("xmessage", ["another window"], { stdio: "ignore" });
  try {
    await eventually(() => !activeWindowName().includes("Parvel 2"), "another window to take the focus");
    const second = spawnSync(APP, ["--from-second-launch"], { env: appEnv(dirs), timeout: WAIT_LIMIT_MS });
    assert.equal(second.status, 0, String(second.stderr));
    await eventually(() => activeWindowName().includes("Parvel 2"), "main to get the focus back");
    assert.equal(await driver.executeScript("return document.hasFocus()"), true);
  } finally {
    other.kill();
  }
});
