import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually, splashGone } from "./support/app.mjs";
import { openWorkflowWindowPage } from "./support/windows.mjs";

const WF = "wf-1700000000000";

const textNode = (id, x, y) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content: id, width: 300, height: 150 },
});

function seedWorkflow(dirs) {
  const folder = path.join(dirs.dataFolder, "canvases", WF);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const data = { nodes: [textNode("a", 100, 100), textNode("b", 600, 250)], edges: [] };
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data }));
  const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
}

const storeNodes = (driver) =>
  driver.executeScript(`
    return window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.map((n) => ({
      id: n.id, type: n.type, parentId: n.parentId ?? null, position: n.position, childIds: n.data.childIds ?? null,
    }));`);

/** Where each node is drawn in the window, rounded to whole pixels. */
const drawnRects = (driver) =>
  driver.executeScript(`
    const rects = {};
    for (const el of document.querySelectorAll(".react-flow__node[data-id]")) {
      const r = el.getBoundingClientRect();
      rects[el.dataset.id] = [Math.round(r.left), Math.round(r.top)];
    }
    return rects;`);

const nodeElement = (driver, id) => driver.findElement(By.css(`.react-flow__node[data-id="${id}"]`));

appTest(
  "two nodes grouped with 分组 stay where they are drawn, relative to the new group; undo takes the group away",
  async ({ driver }) => {
    await openWorkflowWindowPage(driver, WF);
    await splashGone(driver);
    await eventually(async () => (await storeNodes(driver)).length === 2, "the workflow in the canvas store");
    await eventually(async () => Object.keys(await drawnRects(driver)).length === 2, "both nodes drawn");

    // Select the two as the user does: a click, then a Ctrl-click.
    await nodeElement(driver, "a").click();
    await driver.actions().keyDown(Key.CONTROL).click(nodeElement(driver, "b")).keyUp(Key.CONTROL).perform();
    const groupButton = await eventually(async () => {
      const found = await driver.findElements(By.css('[title="分组选中节点"]'));
      return found[0] ?? false;
    }, "the multi-selection toolbar");
    const before = await drawnRects(driver);
    await groupButton.click();

    const nodes = await eventually(async () => {
      const now = await storeNodes(driver);
      return now.length === 3 && now;
    }, "the group in the canvas store");
    const [group, a, b] = nodes;
    assert.equal(group.type, "group");
    assert.deepEqual(group.childIds, ["a", "b"]);
    assert.deepEqual(group.position, { x: 84, y: 58 });
    assert.deepEqual([a.parentId, b.parentId], [group.id, group.id]);
    assert.deepEqual([a.position, b.position], [{ x: 16, y: 42 }, { x: 516, y: 192 }]);
    await eventually(async () => {
      const after = await drawnRects(driver);
      return after[group.id] !== undefined && after.a.join() === before.a.join() && after.b.join() === before.b.join();
    }, "the members drawn where they were");

    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await eventually(async () => {
      const now = await storeNodes(driver);
      return (
        now.length === 2 &&
        now.every((n) => n.parentId === null) &&
        JSON.stringify(now.map((n) => n.position)) === JSON.stringify([{ x: 100, y: 100 }, { x: 600, y: 250 }])
      );
    }, "the undone group");
  },
  { prepare: seedWorkflow },
);
