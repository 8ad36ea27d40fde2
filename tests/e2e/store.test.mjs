import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { appTest, call, eventually } from "./support/app.mjs";

async function json(driver, command, args) {
  const answer = await call(driver, command, args);
  assert.equal(answer.status, 200, `${command}: ${answer.text}`);
  return JSON.parse(answer.text);
}

appTest("a store written through the page reaches its private file shortly after", async ({ driver, dirs }) => {
  const rid = await json(driver, "plugin:store|load", { path: "parvel2-store.json", autoSave: true });
  await json(driver, "plugin:store|set", { rid, key: "last-view", value: "home" });
  assert.deepEqual(await json(driver, "plugin:store|get", { rid, key: "last-view" }), ["home", true]);

  const file = path.join(dirs.dataFolder, "parvel2-store.json");
  // The page keeps keys of its own in this store too (which window shows which workflow).
  const saved = () => (fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, "utf8")) : {});
  await eventually(() => saved()["last-view"] === "home", "the automatic save");
  assert.equal(fs.statSync(file).mode & 0o777, 0o600);
  assert.equal(fs.statSync(dirs.dataFolder).mode & 0o777, 0o700);

  const refused = await call(driver, "plugin:store|load", { path: "../outside.json", autoSave: true });
  assert.equal(refused.status, 400);
  assert.equal(refused.text, "非法的存储路径: ../outside.json");
});

appTest("changes not yet saved are written when the application ends", async ({ driver, dirs }) => {
  // The project exists (its creation made its folder); its canvas file was never written.
  fs.mkdirSync(path.join(dirs.dataFolder, "canvases", "wf-1"), { recursive: true });
  const rid = await json(driver, "plugin:store|load", { path: "canvases/wf-1/canvas.json", autoSave: false });
  await json(driver, "plugin:store|set", { rid, key: "data", value: { nodes: [] } });
  const file = path.join(dirs.dataFolder, "canvases", "wf-1", "canvas.json");
  assert.equal(fs.existsSync(file), false);

  await driver.close(); // the last window: the application ends
  const text = await eventually(() => fs.existsSync(file) && fs.readFileSync(file, "utf8"), "the exit flush");
  assert.deepEqual(JSON.parse(text), { data: { nodes: [] } });
});
