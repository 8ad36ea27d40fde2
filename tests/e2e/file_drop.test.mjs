import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { BUILD_DIR, appTest, call, eventually, WAIT_LIMIT_MS } from "./support/app.mjs";
import { dropEnv, playDrop } from "./support/drops.mjs";

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-e2e-drop-"));
const dropPipe = path.join(scratch, "drops");
const env = dropEnv(dropPipe);

/** Makes the page record its drag-drop events in `window.__drops`. */
async function recordDrops(driver) {
  await driver.executeScript(`
    window.__drops = [];
    window.__PARVEL__.listen("window://drag-drop", (e) => window.__drops.push(e));`);
}

appTest(
  "a file dropped on the window reaches the page with its absolute path, and the view stays",
  async ({ driver }) => {
    const dropped = path.join(scratch, "素材 a#1.png");
    fs.writeFileSync(dropped, "png");
    await recordDrops(driver);
    const before = await driver.executeScript("return location.href");
    await playDrop(dropPipe, { window: "main", paths: [dropped], x: 120, y: 80 });

    const events = await eventually(async () => {
      const heard = await driver.executeScript("return window.__drops");
      return heard.length === 3 && heard;
    }, "enter, over and drop");
    assert.deepEqual(events, [
      { event: "window://drag-drop", payload: { type: "enter", paths: [dropped], position: { x: 120, y: 80 } } },
      { event: "window://drag-drop", payload: { type: "over", position: { x: 120, y: 80 } } },
      { event: "window://drag-drop", payload: { type: "drop", paths: [dropped], position: { x: 120, y: 80 } } },
    ]);
    assert.equal(await driver.executeScript("return location.href"), before);
  },
  { env },
);

// A real X11 drag: a stand-in file manager drags a file onto the window with the pointer.
const dragSource = path.join(BUILD_DIR, "fakes", "drag-source");

appTest(
  "a file dragged from another program onto the window reaches the page",
  async ({ driver }) => {
    const dragged = path.join(scratch, "dragged clip.mp4");
    fs.writeFileSync(dragged, "mp4");
    await recordDrops(driver);
    const before = await driver.executeScript("return location.href");
    const origin = JSON.parse((await call(driver, "plugin:window|inner_position")).text);

    const drag = spawnSync(dragSource, [String(origin.x + 200), String(origin.y + 150), dragged], {
      encoding: "utf8",
      timeout: WAIT_LIMIT_MS,
    });
    assert.equal(drag.status, 0, `drag-source: ${drag.stderr}`);

    const payloads = await eventually(async () => {
      const heard = (await driver.executeScript("return window.__drops")).map((e) => e.payload);
      return heard.some((p) => p.type === "drop") && heard;
    }, "the drop");
    const types = payloads.map((p) => p.type);
    assert.equal(types[0], "enter");
    assert.equal(types.at(-1), "drop");
    assert.ok(types.slice(1, -1).every((t) => t === "over"), types.join(","));
    assert.deepEqual(payloads[0].paths, [dragged]);
    assert.deepEqual(payloads.at(-1), { type: "drop", paths: [dragged], position: { x: 200, y: 150 } });
    assert.equal(await driver.executeScript("return location.href"), before);
  },
  { env, skip: !fs.existsSync(dragSource) && "the drag source was not built (no XTest)" },
);
