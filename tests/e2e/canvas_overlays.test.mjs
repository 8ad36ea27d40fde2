// Menus and popups of the canvas stay inside the window, the controls and popups above the nodes,
// and the title bar keeps its buttons on one line whatever the project's name.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { By } from "selenium-webdriver";
import { appTest, eventually, saveScreenshot } from "./support/app.mjs";
import { canvasReady, ctrlClickIntoSelection, nodeElement, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { clientWindows, openWorkflowWindowPage } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const EDGE_GAP = 10;

const textNode = (id, x, y, width = 437, height = 169) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content: "正文", width, height },
});

/** WebKit paints a change a frame later than the DOM shows it. */
async function screenshotWhenPainted(driver, name) {
  await driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));");
  await saveScreenshot(driver, name);
}

/** The element's box and the window's size. */
const boxOf = (driver, css) =>
  driver.executeScript(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return { left: box.left, top: box.top, right: box.right, bottom: box.bottom, width: innerWidth, height: innerHeight };`,
    css,
  );

function assertInsideWindow(box, what) {
  assert.ok(box.left >= 0 && box.top >= 0, `${what} crosses the left or top edge: ${JSON.stringify(box)}`);
  assert.ok(box.right <= box.width - EDGE_GAP + 0.5, `${what} runs off the right edge: ${JSON.stringify(box)}`);
  assert.ok(box.bottom <= box.height - EDGE_GAP + 0.5, `${what} runs off the bottom edge: ${JSON.stringify(box)}`);
}

appTest(
  "a node menu opened at the window's right edge stays inside the window, also once 样式 makes it grow",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // The node is wider than the window: a right-click 15 px from the window's right edge lands on it.
    const { y, height } = await nodeElement(driver, "wide").getRect();
    const windowWidth = await driver.executeScript("return innerWidth");
    await driver
      .actions()
      .move({ origin: "viewport", x: windowWidth - 15, y: Math.round(y + height / 2) })
      .contextClick()
      .perform();
    const menu = ".canvas-menu[aria-label='文本节点菜单']";
    await eventually(async () => (await driver.findElements(By.css(menu))).length === 1, "the node menu");
    assertInsideWindow(await boxOf(driver, menu), "the menu");

    await driver.findElement(By.xpath('//button[normalize-space()="样式"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".text-node-menu__style"))).length === 1, "the style section");
    await screenshotWhenPainted(driver, "overlays-node-menu-style");
    assertInsideWindow(await boxOf(driver, menu), "the grown menu");
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "菜单", nodes: [textNode("wide", 0, 0, 3000, 300)] }]) },
);

/**
 * Whether the element is what is drawn at each point (its box's fractions); the selection's frame
 * and toolbar, which let presses through, are made hittable for the look, so the hit follows the
 * painting order.
 */
const drawnOver = (driver, css, points) =>
  driver.executeScript(
    `const [css, points] = arguments;
     const overlays = [...document.querySelectorAll(".selection-toolbar__frame, .selection-toolbar")];
     overlays.forEach((o) => (o.style.pointerEvents = "auto"));
     const target = document.querySelector(css);
     const box = target.getBoundingClientRect();
     const hits = points.map(([fx, fy]) => {
       const hit = document.elementFromPoint(box.left + box.width * fx, box.top + box.height * fy);
       return target.contains(hit) ? "ok" : hit ? hit.className.baseVal ?? hit.className : "nothing";
     });
     overlays.forEach((o) => (o.style.pointerEvents = ""));
     return hits;`,
    css,
    points,
  );

appTest(
  "the controls stay above selected nodes, and the history dropdown over them takes its clicks and fits its rows",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // Two large nodes selected: their frame spans the canvas, under the controls and the dropdown.
    await nodeElement(driver, "a").click();
    await ctrlClickIntoSelection(driver, "b");
    await eventually(async () => (await driver.findElements(By.css(".selection-toolbar__frame"))).length === 1, "the selection frame");
    const corners = [
      [0.02, 0.05],
      [0.98, 0.05],
      [0.5, 0.5],
      [0.02, 0.95],
      [0.98, 0.95],
    ];
    assert.deepEqual(await drawnOver(driver, ".canvas-controls", corners), corners.map(() => "ok"));

    await driver.executeScript(`window.__PARVEL_AUTOMATION__.canvasStore.getState().updateNodeData("a", { content: "改过" });`);
    await driver.findElement(By.css('.canvas-tool-chevron[aria-label="查看历史"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".history-panel__row"))).length >= 2, "the history rows");
    await screenshotWhenPainted(driver, "overlays-selection-under-controls");
    const rows = await driver.executeScript(
      "const rows = document.querySelector('.history-panel__rows'); return { scroll: rows.scrollWidth, client: rows.clientWidth };",
    );
    assert.ok(rows.scroll <= rows.client, `the rows are wider than the dropdown: ${JSON.stringify(rows)}`);

    // The dropdown lies over node a: a click on its step goes back to before the edit.
    await driver.findElement(By.css("button.history-panel__row--past")).click();
    await eventually(async () => (await storeState(driver, 'state.nodes.find((n) => n.id === "a").data.content')) === "正文", "the step undone");
  },
  {
    prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "选中", nodes: [textNode("a", 0, 0, 900, 900), textNode("b", 1000, 0, 900, 900)] }]),
  },
);

appTest(
  "a long project name gives way in the title bar: the new-node buttons keep one line and the power badge shows whole",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await screenshotWhenPainted(driver, "overlays-title-bar-long-name");
    const bar = await driver.executeScript(`
      const name = document.querySelector(".title-bar__name");
      const badge = document.querySelector(".title-bar .wallet-badge");
      return {
        nameCut: name.scrollWidth > name.clientWidth,
        badgeCut: !badge || badge.scrollWidth > badge.clientWidth,
        buttons: [...document.querySelectorAll(".new-node-button")].map((button) => {
          const label = button.querySelector("span").getBoundingClientRect();
          return { text: button.textContent, oneLine: label.height <= parseFloat(getComputedStyle(button).fontSize) * 1.6 };
        }),
      };`);
    assert.equal(bar.nameCut, true, "the name is shortened");
    assert.equal(bar.badgeCut, false, "the badge shows whole");
    assert.deepEqual(
      bar.buttons.filter((button) => !button.oneLine).map((button) => button.text),
      [],
      "buttons wrapped onto two lines",
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [{ id: WF, name: "一个名字很长很长的项目".repeat(6), nodes: [textNode("t", 0, 0)] }]),
  },
);

appTest(
  "in a workflow window at its smallest, the shortcut help popup stays inside the window with every column shown",
  async ({ driver }) => {
    await openWorkflowWindowPage(driver, WF);
    await canvasReady(driver, WF);
    const own = await eventually(() => clientWindows().find((w) => w.mapped && w.minSize?.[0] === 900), "the workflow window");
    execFileSync("xdotool", ["windowsize", own.id, "900", "600"]);
    await eventually(async () => (await driver.executeScript("return innerWidth === 900 && innerHeight === 600")), "the window at 900 x 600");
    await driver.findElement(By.css('[aria-label="快捷键速查"]')).click();
    await eventually(async () => (await driver.findElements(By.css(".canvas-help"))).length === 1, "the help popup");
    await screenshotWhenPainted(driver, "overlays-help-smallest-window");
    const box = await boxOf(driver, ".canvas-help");
    assert.ok(box.left >= 0 && box.top >= 0 && box.right <= box.width && box.bottom <= box.height, `the popup leaves the window: ${JSON.stringify(box)}`);
    const columns = await driver.executeScript(`
      const help = document.querySelector(".canvas-help");
      const inside = help.getBoundingClientRect();
      return [...help.querySelectorAll(".canvas-help-column")].every((column) => {
        const box = column.getBoundingClientRect();
        return box.left >= inside.left && box.right <= inside.right;
      });`);
    assert.equal(columns, true, "a column is cut off");
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "帮助", nodes: [] }]) },
);
