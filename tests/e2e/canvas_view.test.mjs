import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, dragFromElementTo, goHome, nodeElement, seedWorkflows, shownViewport, storeState } from "./support/canvasView.mjs";

const A = "wf-1700000000000";
const B = "wf-1600000000000";

const textNode = (id, x, y, content) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content, width: 437, height: 169 },
});

async function openCard(driver, id) {
  const card = By.css(`[data-section="main"] [data-project="${id}"]`);
  await eventually(async () => (await driver.findElements(card)).length > 0, `the card of ${id}`);
  await driver.findElement(card).click();
}
const homeShown = (driver) =>
  eventually(() => driver.executeScript("return document.querySelector('[data-page=\"app\"]').dataset.view === 'home'"), "home");

appTest(
  "a workflow opens fitted at zoom 0.8 (an empty one at 0.1) and reopens at the viewport it was left at",
  async ({ driver }) => {
    await canvasReady(driver, A);
    assert.equal((await shownViewport(driver)).zoom, 0.8);

    // Pan with Space held: the canvas moves instead of drawing a selection box.
    const pane = driver.findElement(By.css(".react-flow__pane"));
    const before = await shownViewport(driver);
    await driver
      .actions()
      .keyDown(" ")
      .move({ origin: pane, x: -200, y: 150 })
      .press()
      .move({ origin: pane, x: -80, y: 90, duration: 200 })
      .release()
      .keyUp(" ")
      .perform();
    const panned = await eventually(async () => {
      const now = await shownViewport(driver);
      return now.x !== before.x && now;
    }, "the pan");
    assert.equal(panned.zoom, 0.8);
    assert.deepEqual([Math.round(panned.x - before.x), Math.round(panned.y - before.y)], [120, -60]);
    // The viewport is written 400 ms after the change; leaving writes it at once anyway.
    await new Promise((r) => setTimeout(r, 500));

    await goHome(driver);
    await homeShown(driver);
    await openCard(driver, B);
    await canvasReady(driver, B);
    assert.deepEqual(await shownViewport(driver), { x: 0, y: 0, zoom: 0.1 });

    await goHome(driver);
    await homeShown(driver);
    await openCard(driver, A);
    await canvasReady(driver, A);
    assert.deepEqual(await shownViewport(driver), panned);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: A, name: "甲", nodes: [textNode("t1", 0, 0, ""), textNode("t2", 900, 400, "")] },
        { id: B, name: "乙" },
      ]),
  },
);

appTest(
  "a connection dropped on empty canvas ends in the connect-node menu: from an output, 图片 takes the text as its prompt; from an input, 视频 connects into it",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const menuEntry = (label) =>
      driver.findElement(By.xpath(`//*[@role="menu" and @aria-label="连线目标节点菜单"]//button[normalize-space()="${label}"]`));
    const emptySpot = async (dx) => {
      const rect = await driver.executeScript("return document.querySelector('.react-flow__pane').getBoundingClientRect().toJSON()");
      return { x: Math.round(rect.left + rect.width / 2 + dx), y: Math.round(rect.top + rect.height - 60) };
    };
    const handle = (kind) => nodeElement(driver, "t1").findElement(By.css(`.canvas-handle--${kind}`));

    await dragFromElementTo(driver, handle("output"), await emptySpot(250));
    await menuEntry("图片").click();
    const image = await eventually(() => storeState(driver, "state.nodes.find((n) => n.type === 'image')"), "the image node");
    assert.equal(image.data.prompt, "一只在月光下奔跑的猫");
    assert.ok(await storeState(driver, `state.edges.some((e) => e.source === "t1" && e.target === "${image.id}")`));

    await dragFromElementTo(driver, handle("input"), await emptySpot(-250));
    await menuEntry("视频").click();
    const video = await eventually(() => storeState(driver, "state.nodes.find((n) => n.type === 'video')"), "the video node");
    assert.ok(await storeState(driver, `state.edges.some((e) => e.source === "${video.id}" && e.target === "t1")`));
    // Each connection made through the menu is one undo step.
    assert.equal(await storeState(driver, "state.pastStates.length"), 2);
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: A, name: "甲", nodes: [textNode("t1", 0, 0, "  一只在月光下奔跑的猫 ")] }]) },
);

appTest(
  "three clicks on the title bar's Image button with five nodes on the canvas fan out 100, 120 and 140 px from the centred place",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const button = driver.findElement(By.css('[aria-label="新建Image节点"]'));
    for (let i = 0; i < 3; i++) await button.click();
    const images = await eventually(async () => {
      const found = await storeState(driver, "state.nodes.filter((n) => n.type === 'image').map((n) => [n.data.label, n.position])");
      return found.length === 3 && found;
    }, "three image nodes");
    assert.deepEqual(
      images.map(([label]) => label),
      ["Image", "Image 2", "Image 3"],
    );
    // The centred place: an image (480 x 298) centred on the canvas centre, snapped to the 15 px grid.
    const viewport = await shownViewport(driver);
    const [surface, flow] = await driver.executeScript(
      "return ['.canvas-view__surface', '.react-flow'].map((s) => document.querySelector(s).getBoundingClientRect().toJSON())",
    );
    const toCanvas = (screen, origin, shift) => (screen - origin - shift) / viewport.zoom;
    const snap = (value) => Math.round(value / 15) * 15;
    const centred = {
      x: snap(toCanvas(surface.left + surface.width / 2, flow.left, viewport.x) - 240),
      y: snap(toCanvas(surface.top + surface.height / 2, flow.top, viewport.y) - 149),
    };
    assert.deepEqual(
      images.map(([, position]) => [position.x - centred.x, position.y - centred.y]),
      [
        [100, 100],
        [120, 120],
        [140, 140],
      ],
    );
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        { id: A, name: "甲", nodes: [0, 1, 2, 3, 4].map((i) => textNode(`t${i}`, i * 500, 0, "")) },
      ]),
  },
);

appTest(
  "Space pressed during a Ctrl selection box cancels it and restores the selection from before the box",
  async ({ driver }) => {
    await canvasReady(driver, A);
    await nodeElement(driver, "t1").click();
    await eventually(() => storeState(driver, "state.selectionOrder.join() === 't1'"), "t1 selected");
    const selected = () => storeState(driver, "state.nodes.filter((n) => n.selected).map((n) => n.id).sort()");

    // A Ctrl box around t2 keeps t1 selected while it is drawn.
    const rect = await nodeElement(driver, "t2").getRect();
    const start = { x: Math.round(rect.x - 30), y: Math.round(rect.y - 30) };
    const end = { x: Math.round(rect.x + rect.width + 30), y: Math.round(rect.y + rect.height + 30) };
    const actions = driver.actions();
    await actions
      .keyDown(Key.CONTROL)
      .move(start)
      .press()
      .move({ ...end, duration: 200 })
      .perform();
    await eventually(async () => (await selected()).join() === "t1,t2", "t1 kept and t2 boxed");
    await driver.actions().keyDown(" ").keyUp(" ").perform();
    await driver.actions().release().keyUp(Key.CONTROL).perform();
    await eventually(async () => (await selected()).join() === "t1", "the selection from before the box");
  },
  {
    prepare: (dirs) => seedWorkflows(dirs, [{ id: A, name: "甲", nodes: [textNode("t1", 0, 0, ""), textNode("t2", 700, 300, "")] }]),
  },
);
