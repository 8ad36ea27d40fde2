import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, ctrlClickIntoSelection, nodeElement, seedWorkflows, storeState } from "./support/canvasView.mjs";

const WF = "wf-1700000000000";

const textNode = (id, x, y) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content: id, width: 300, height: 150 },
});

const storeNodes = (driver) =>
  storeState(
    driver,
    `state.nodes.map((n) => ({ id: n.id, type: n.type, parentId: n.parentId ?? null, position: n.position, childIds: n.data.childIds ?? null }))`,
  );

/** Where each node is drawn in the window, rounded to whole pixels. */
const drawnCorners = (driver) =>
  driver.executeScript(`
    const corners = {};
    for (const el of document.querySelectorAll(".react-flow__node[data-id]")) {
      const r = el.getBoundingClientRect();
      corners[el.dataset.id] = [Math.round(r.left), Math.round(r.top)].join();
    }
    return corners;`);

appTest(
  "two nodes grouped with 分组 stay where they are drawn, relative to the new group; undo takes the group away",
  async ({ driver }) => {
    await canvasReady(driver, WF);

    // Select the two as the user does: a click, then a Ctrl-click.
    await nodeElement(driver, "a").click();
    await ctrlClickIntoSelection(driver, "b");
    const toolbarShown = async () => (await driver.findElements(By.css('[title="分组选中节点"]'))).length > 0;
    await eventually(toolbarShown, "the multi-selection toolbar");
    // The backtick switches the selection UI off and on again; the toolbar goes and comes with it.
    await driver.actions().sendKeys("`").perform();
    await eventually(async () => !(await toolbarShown()), "the toolbar gone with the selection UI");
    await driver.actions().sendKeys("`").perform();
    await eventually(toolbarShown, "the toolbar back");
    const groupButton = driver.findElement(By.css('[title="分组选中节点"]'));
    const before = await drawnCorners(driver);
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
      const after = await drawnCorners(driver);
      return after[group.id] !== undefined && after.a === before.a && after.b === before.b;
    }, "the group drawn, and its members where they were");

    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await eventually(async () => {
      const now = await storeNodes(driver);
      return JSON.stringify(now.map((n) => [n.id, n.parentId, n.position])) ===
        JSON.stringify([["a", null, { x: 100, y: 100 }], ["b", null, { x: 600, y: 250 }]]);
    }, "the grouping undone");
    await eventually(async () => {
      const after = await drawnCorners(driver);
      return Object.keys(after).length === 2 && after.a === before.a && after.b === before.b;
    }, "the nodes drawn where they were, without the group");
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [textNode("a", 100, 100), textNode("b", 600, 250)] }]) },
);
