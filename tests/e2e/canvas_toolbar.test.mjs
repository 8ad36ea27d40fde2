import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Origin } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";

const WF = "wf-1700000000000";

// Far apart, so the opening zoom of 0.8 shows only some of them.
const spread = [
  ["a", "text", 0, 0],
  ["b", "image", 5000, 0],
  ["c", "video", 0, 3500],
  ["d", "audio", 5000, 3500],
].map(([id, type, x, y]) => ({ id, type, position: { x, y }, data: { label: id } }));

const seed = (dirs) => seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: spread, edges: [] }]);

const slotOrder = (driver, zone) =>
  driver.executeScript(
    "return [...document.querySelectorAll(`.canvas-left-toolbar [data-zone='${arguments[0]}'] > [data-toolbar-item]`)].map((slot) => slot.dataset.toolbarItem)",
    zone,
  );

/** The toolbar layout in the application store's file, once the store has written it. */
function storedLayout(dirs) {
  const file = path.join(dirs.dataFolder, "parvel2-store.json");
  const text = fs.existsSync(file) ? fs.readFileSync(file, "utf8") : "";
  return text.includes("sidebarLayout") ? JSON.parse(text).settings?.canvas?.sidebarLayout : null;
}

appTest(
  "an item dragged from the bottom zone to the top is stored in the settings in its new place",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    const agent = await driver.findElement(By.css(".canvas-left-toolbar [data-toolbar-item='agent']"));
    const home = await driver.findElement(By.css(".canvas-left-toolbar [data-toolbar-item='home']"));
    const homeBox = await home.getRect();
    const agentBox = await agent.getRect();
    // To just below the middle of "home", in steps as a hand moves.
    const targetY = Math.round(homeBox.y + homeBox.height * 0.75);
    const x = Math.round(agentBox.x + agentBox.width / 2);
    let actions = driver.actions().move({ origin: agent }).press();
    const startY = Math.round(agentBox.y + agentBox.height / 2);
    for (let step = 1; step <= 10; step++) {
      actions = actions.move({ origin: Origin.VIEWPORT, x, y: Math.round(startY + ((targetY - startY) * step) / 10), duration: 30 });
    }
    await actions.release().perform();

    const expected = { top: ["home", "agent", "arrange", "media", "compare", "undo", "redo"], bottom: ["jianying", "davinci"] };
    assert.deepEqual(await slotOrder(driver, "top"), expected.top);
    assert.deepEqual(await slotOrder(driver, "bottom"), expected.bottom);
    const stored = await eventually(() => storedLayout(dirs), "the layout in the store file");
    assert.deepEqual(stored, expected);
  },
  { prepare: seed },
);

appTest(
  "the zoom button fits every node into view, and the help lists 29 shortcuts",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const zoomButton = await driver.findElement(By.css('[aria-label="缩放选项"]'));
    await eventually(async () => (await zoomButton.getText()) === "80%", "the opening zoom of 80%");
    const insideWindow = () =>
      driver.executeScript(`
        const nodes = [...document.querySelectorAll('.react-flow__node')];
        return nodes.length === 4 && nodes.every((node) => {
          const box = node.getBoundingClientRect();
          return box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight;
        });`);
    assert.equal(await insideWindow(), false);

    await zoomButton.click();
    await eventually(insideWindow, "every node inside the window");
    const percent = Number((await zoomButton.getText()).replace("%", ""));
    assert.ok(percent < 80 && percent >= 10, `zoom after the fit: ${percent}%`);

    await driver.findElement(By.css('[aria-label="快捷键速查"]')).click();
    const help = await driver.findElement(By.css('[role="dialog"][aria-label="快捷键速查"]'));
    assert.equal((await help.findElements(By.css("li"))).length, 29);
    assert.match(await help.findElement(By.css("footer")).getText(), /29 条快捷键/);
    await driver.findElement(By.css('[aria-label="关闭快捷键速查"]')).click();
    await eventually(async () => (await driver.findElements(By.css('[role="dialog"][aria-label="快捷键速查"]'))).length === 0, "the help closed");
  },
  { prepare: seed },
);
