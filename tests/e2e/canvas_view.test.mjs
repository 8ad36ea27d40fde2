import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { appTest, eventually } from "./support/app.mjs";
import { canvasReady, clickToSelect, dragFromElementTo, goHome, homeShown, nodeElement, openCard, seedWorkflows, shownViewport, storeState } from "./support/canvasView.mjs";

const A = "wf-1700000000000";
const B = "wf-1600000000000";

const textNode = (id, x, y, content) => ({
  id,
  type: "text",
  position: { x, y },
  data: { label: id, kind: "text", content, width: 437, height: 169 },
});

function readCanvasFile(dirs, id) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", id, "canvas.json"), "utf8"));
  } catch {
    return null; // being written
  }
}

const imageNode = (id, x, y, data = {}) => ({ id, type: "image", position: { x, y }, data: { label: id, ...data } });

/** Presses on the element and moves 80 px right and 40 px down, still pressed. The driver sends one event per move: step there, as a hand would. */
const steppedDrag = (driver, origin) =>
  driver
    .actions()
    .move({ origin })
    .press()
    .move({ origin, x: 10, y: 5 })
    .move({ origin, x: 40, y: 20 })
    .move({ origin, x: 80, y: 40 });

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
    // The viewport is written 400 ms after the change, and at once on leaving.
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
  "a title-bar button dragged over the canvas places its node centred on the release point; released elsewhere, nothing",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const button = driver.findElement(By.css('[aria-label="新建分镜节点"]'));
    const surface = await driver.findElement(By.css(".canvas-view__surface")).getRect();
    const release = { x: Math.round(surface.x + surface.width / 2), y: Math.round(surface.y + surface.height / 2) };
    const drag = (to) =>
      driver.actions().move({ origin: button }).press().move({ origin: button, x: 0, y: 20 }).move(to).release().perform();

    // Released on the title bar: no node, and the click after the drag is swallowed.
    await drag({ x: 20, y: 15 });
    await drag(release);
    const made = await eventually(() => storeState(driver, "state.nodes.filter((n) => n.type === 'text')"), "the node");
    assert.equal(made.length, 1);
    assert.deepEqual([made[0].data.kind, made[0].data.label], ["storyboard", "分镜"]);
    // A text node is 437 x 169: its centre lies within half a grid step of the release point.
    const viewport = await shownViewport(driver);
    const flow = await driver.findElement(By.css(".react-flow")).getRect();
    const centre = {
      x: flow.x + viewport.x + (made[0].position.x + 437 / 2) * viewport.zoom,
      y: flow.y + viewport.y + (made[0].position.y + 169 / 2) * viewport.zoom,
    };
    assert.ok(Math.abs(centre.x - release.x) <= 7.5 * viewport.zoom + 1, `${centre.x} near ${release.x}`);
    assert.ok(Math.abs(centre.y - release.y) <= 7.5 * viewport.zoom + 1, `${centre.y} near ${release.y}`);
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: A, name: "甲", nodes: [{ ...textNode("i1", 0, 0, ""), type: "image", data: { label: "i1" } }] }]) },
);

appTest(
  "Space pressed during a Ctrl selection box cancels it and restores the selection from before the box",
  async ({ driver }) => {
    await canvasReady(driver, A);
    await clickToSelect(driver, "t1");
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

appTest(
  "while two selected nodes are dragged both move and the selection frame follows them; released, the canvas keeps where they were drawn",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const transformOf = (id) => driver.executeScript(`return document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]').style.transform`, id);
    const frameRect = () => driver.executeScript(`const { x, y, width } = document.querySelector('[data-testid="selection-frame"]').getBoundingClientRect(); return { x, y, width };`);
    const screenBox = (selector) =>
      driver.executeScript(`const { x, y, width, height } = document.querySelector(arguments[0]).getBoundingClientRect(); return { x, y, width, height };`, selector);
    const NODE = '.react-flow__node[data-id="t2"]';
    const EDGE = '.react-flow__edge[data-id="e12"]';
    const before = { t2: await transformOf("t2"), frame: await frameRect(), node: await screenBox(NODE), edge: await screenBox(EDGE) };
    // The edge between the pair keeps its curve and moves as far as its nodes.
    const edgeFollows = async () => {
      const [node, edge] = [await screenBox(NODE), await screenBox(EDGE)];
      const moved = (box, from) => [box.x - from.x, box.y - from.y].map(Math.round);
      assert.deepEqual(moved(edge, before.edge), moved(node, before.node));
      assert.deepEqual([edge.width, edge.height].map(Math.round), [before.edge.width, before.edge.height].map(Math.round));
    };
    const header = nodeElement(driver, "t1").findElement(By.css(".media-node__header"));
    await steppedDrag(driver, header).perform();
    // Mid-drag: the other node is drawn moved and the frame has moved with the pair.
    const during = await eventually(async () => {
      const t2 = await transformOf("t2");
      return t2 !== before.t2 && { t2, frame: await frameRect() };
    }, "t2 drawn moved during the drag");
    assert.notDeepEqual([during.frame.x, during.frame.y], [before.frame.x, before.frame.y]);
    assert.equal(during.frame.width, before.frame.width);
    await edgeFollows();
    await driver.actions().release().perform();
    const stored = await eventually(
      () => storeState(driver, "!state.nodes.some((n) => n.dragging) && state.nodes.find((n) => n.id === 't2').position"),
      "the drag written to the canvas",
    );
    assert.equal(`translate(${stored.x}px, ${stored.y}px)`, await transformOf("t2"));
    assert.equal(await storeState(driver, "state.pastStates.length"), 1);
    await edgeFollows();
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [imageNode("t1", 0, 0), imageNode("t2", 700, 0)].map((node) => ({ ...node, selected: true })),
          edges: [{ id: "e12", source: "t1", target: "t2", type: "animated" }],
        },
      ]),
  },
);

appTest(
  "a group dragged by its frame takes its members along: drawn moved with it, stored where they were inside it, one undo step",
  async ({ driver }) => {
    await canvasReady(driver, A);
    const screenBox = (id) =>
      driver.executeScript(`const { x, y } = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]').getBoundingClientRect(); return { x, y };`, id);
    const before = { g: await screenBox("g"), m1: await screenBox("m1"), m2: await screenBox("m2") };
    // Pressed in the group's padding, above its members (the group is 400 x 264 px at zoom 0.8).
    const group = nodeElement(driver, "g");
    const at = (x, y) => ({ origin: group, x: x - 190, y: y - 122 });
    await driver.actions().move(at(0, 0)).press().move(at(10, 5)).move(at(40, 20)).move(at(80, 40)).release().perform();
    const stored = await eventually(
      () => storeState(driver, "state.nodes.find((n) => n.id === 'g').position.x !== 0 && state.nodes.map((n) => [n.id, n.parentId ?? null, n.position])"),
      "the group moved",
    );
    assert.deepEqual(stored.slice(1), [
      ["m1", "g", { x: 16, y: 42 }],
      ["m2", "g", { x: 256, y: 42 }],
    ]);
    const after = { g: await screenBox("g"), m1: await screenBox("m1"), m2: await screenBox("m2") };
    const shift = (id) => [Math.round(after[id].x - before[id].x), Math.round(after[id].y - before[id].y)];
    assert.notDeepEqual(shift("g"), [0, 0]);
    assert.deepEqual([shift("m1"), shift("m2")], [shift("g"), shift("g")]);
    assert.equal(await storeState(driver, "state.pastStates.length"), 1);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [
            { id: "g", type: "group", position: { x: 0, y: 0 }, width: 500, height: 330, style: { zIndex: -1 }, data: { label: "Group 1", childIds: ["m1", "m2"] } },
            { ...imageNode("m1", 16, 42), parentId: "g", extent: "parent", width: 220, height: 120 },
            { ...imageNode("m2", 256, 42), parentId: "g", extent: "parent", width: 220, height: 120 },
          ],
        },
      ]),
  },
);

appTest(
  "a node drag is one undo step saved at once; Ctrl-click removes an edge; Delete removes the selection but not a locked node",
  async ({ driver, dirs }) => {
    await canvasReady(driver, A);
    const past = () => storeState(driver, "state.pastStates.length");

    // Dragged by its title: the frame moves by the screen distance over the zoom, in one step.
    const label = nodeElement(driver, "t1").findElement(By.css(".media-node__header .node-title"));
    await steppedDrag(driver, label).release().perform();
    const moved = await eventually(() => storeState(driver, "state.nodes.find((n) => n.id === 't1').position.x !== 0 && state.nodes[0].position"), "t1 moved");
    assert.equal(await past(), 1);
    const saved = await eventually(() => {
      const file = readCanvasFile(dirs, A);
      const t1 = file?.data?.nodes?.find((n) => n.id === "t1");
      return t1 && t1.position.x === moved.x && t1;
    }, "the move saved");
    assert.deepEqual(saved.position, moved);

    // Ctrl-click on the edge's path removes it.
    const edgePath = driver.findElement(By.css('.react-flow__edge[data-id="e1"] .react-flow__edge-interaction'));
    await driver.actions().keyDown(Key.CONTROL).move({ origin: edgePath }).click().keyUp(Key.CONTROL).perform();
    await eventually(() => storeState(driver, "state.edges.every((e) => e.id !== 'e1')"), "e1 removed");

    // Delete: the selected t2 goes with its edge; the locked t3 stays.
    await driver.executeScript(`window.__PARVEL_AUTOMATION__.canvasStore.getState().applyNodeChanges(
      [["t1", false], ["t2", true], ["t3", true]].map(([id, selected]) => ({ type: "select", id, selected })))`);
    await driver.actions().sendKeys(Key.DELETE).perform();
    await eventually(() => storeState(driver, "state.nodes.map((n) => n.id).join() === 't1,t3'"), "t2 deleted");
    assert.equal(await storeState(driver, "state.edges.length"), 0);
    assert.equal(await past(), 3);
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          // Media nodes, dragged by the title in their header.
          nodes: [imageNode("t1", 0, 0), imageNode("t2", 700, 0), imageNode("t3", 0, 400, { locked: true })],
          edges: [
            { id: "e1", source: "t1", target: "t2", type: "animated" },
            { id: "e2", source: "t2", target: "t3", type: "animated" },
          ],
        },
      ]),
  },
);

appTest(
  "zoomed far out, handles and an edge's picking stroke come with the pointer: a connection drawn to a far node's input joins them, and Ctrl-click removes an edge",
  async ({ driver }) => {
    await canvasReady(driver, A);
    // Zoomed out about the pane's centre with Ctrl and the wheel until the far band.
    const zoom = async () => (await shownViewport(driver)).zoom;
    for (let i = 0; i < 60 && (await zoom()) > 0.15; i++) {
      await driver.executeScript(`const pane = document.querySelector(".react-flow__pane"); const box = pane.getBoundingClientRect();
        pane.dispatchEvent(new WheelEvent("wheel", { deltaY: 100, ctrlKey: true, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true, view: window }));`);
      await driver.executeAsyncScript("requestAnimationFrame(() => arguments[0]())");
    }
    const far = await eventually(async () => (await driver.findElements(By.css('.react-flow__node[data-id="t1"] .canvas-node.is-far'))).length > 0, "t1 drawn far");
    assert.ok(far);
    const handlesOf = (id) => driver.findElements(By.css(`.react-flow__node[data-id="${id}"] .canvas-handle`));
    const pickingOf = (id) => driver.findElements(By.css(`.react-flow__edge[data-id="${id}"] .react-flow__edge-interaction`));
    assert.equal((await handlesOf("t1")).length, 0);
    assert.equal((await pickingOf("e1")).length, 0);

    const box = (selector) => driver.executeScript(`return document.querySelector(arguments[0]).getBoundingClientRect().toJSON()`, selector);
    const t1 = await box('.react-flow__node[data-id="t1"] .canvas-node');
    const t3 = await box('.react-flow__node[data-id="t3"] .canvas-node');
    const z = await zoom();
    // Beside t1's output handle, outside the node: the handles come.
    await driver.actions().move({ x: Math.round(t1.right + 29 * z), y: Math.round(t1.top + t1.height / 2) }).perform();
    const output = await eventually(async () => (await driver.findElements(By.css('.react-flow__node[data-id="t1"] .canvas-handle--output')))[0], "t1's handles");
    // Released on t3's input handle, outside t3: the component connects at the handle.
    const input = { x: Math.round(t3.left - 29 * z), y: Math.round(t3.top + t3.height / 2) };
    await driver.actions().move({ origin: output }).press().move({ x: input.x - 20, y: input.y, duration: 100 }).move({ x: input.x, y: input.y }).release().perform();
    await eventually(() => storeState(driver, `state.edges.some((e) => e.source === "t1" && e.target === "t3")`), "t1 connected to t3");
    assert.equal((await driver.findElements(By.css('[aria-label="连线目标节点菜单"]'))).length, 0);

    // The middle of the straight edge e1: the pointer brings its picking stroke, Ctrl-click removes it.
    const e1 = await box('.react-flow__edge[data-id="e1"] .canvas-edge');
    const middle = { x: Math.round(e1.left + e1.width / 2), y: Math.round(e1.top + e1.height / 2) };
    await driver.actions().move(middle).keyDown(Key.CONTROL).click().keyUp(Key.CONTROL).perform();
    await eventually(() => storeState(driver, "state.edges.every((e) => e.id !== 'e1')"), "e1 removed");
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [
        {
          id: A,
          name: "甲",
          nodes: [textNode("t1", 0, 0, ""), textNode("t2", 900, 0, ""), textNode("t3", 900, 500, "")],
          edges: [{ id: "e1", source: "t1", target: "t2", type: "animated" }],
        },
      ]),
  },
);
