import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, eventually, launch, saveScreenshot, screenshotWhenPainted } from "./support/app.mjs";
import { makeMedia, readCanvasFile, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { SHOWN_MATRIX, boxSelect, canvasReady, clickToSelect, dragFromElementTo, drawnNodeIds, nodeElement, seedWorkflows, selectNodes, shownViewport, storeState } from "./support/canvasView.mjs";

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
    await selectNodes(driver, ["a", "b"]);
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

/** Each node's drawn frame in the window, by id; with `wrappers`, the component's boxes that place them. */
const drawnBoxes = (driver, wrappers = false) =>
  driver.executeScript(
    `const boxes = {};
    for (const el of document.querySelectorAll(".react-flow__node[data-id]")) {
      const { x, y, width, height } = (arguments[0] ? el : el.querySelector(".canvas-node")).getBoundingClientRect();
      boxes[el.dataset.id] = { x, y, width, height };
    }
    return boxes;`,
    wrappers,
  );

const overlap = (a, b) => a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
/** Within half a pixel: boxes are measured in fractions of a pixel. */
const encloses = (outer, inner) =>
  inner.x >= outer.x - 0.5 &&
  inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;

/** Seeds a 400 x 300 group at (100, 100) holding the 200 x 100 text node m at (x, 42), and the other nodes. */
const seedGroupedMember = (x, ...others) => (dirs) =>
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [
        { id: "g", type: "group", position: { x: 100, y: 100 }, width: 400, height: 300, data: { label: "第一场", childIds: ["m"] } },
        { ...textNode("m", x, 42), parentId: "g", extent: "parent", data: { ...textNode("m", 0, 0).data, width: 200, height: 100 } },
        ...others,
      ],
    },
  ]);

appTest(
  "two 300 x 150 text nodes arranged as a row (水平排列) stand 40 apart, side by side on the screen",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await selectNodes(driver, ["a", "b"]);
    await eventually(async () => (await driver.findElements(By.xpath('//button[normalize-space()="布局"]'))).length > 0, "the 布局 button");
    await driver.findElement(By.xpath('//button[normalize-space()="布局"]')).click();
    const row = await eventually(async () => (await driver.findElements(By.xpath('//*[normalize-space()="水平排列"]')))[0], "the 水平排列 entry");
    await row.click();

    const nodes = await eventually(async () => {
      const now = await storeNodes(driver);
      return now.find((n) => n.id === "b").position.x !== 500 && now;
    }, "the row in the canvas store");
    assert.deepEqual(
      nodes.map((n) => [n.id, n.position]),
      [
        ["a", { x: 100, y: 100 }],
        ["b", { x: 440, y: 100 }],
      ],
    );
    const zoom = await driver.executeScript(`${SHOWN_MATRIX} return shownMatrix().a;`);
    const boxes = await eventually(async () => {
      const now = await drawnBoxes(driver);
      return Math.abs(now.b.x - (now.a.x + now.a.width + 40 * zoom)) < 1 && now;
    }, "b drawn 40 right of a");
    assert.ok(!overlap(boxes.a, boxes.b), JSON.stringify(boxes));
    assert.ok(Math.abs(boxes.a.y - boxes.b.y) < 1, JSON.stringify(boxes));
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [textNode("a", 100, 100), textNode("b", 500, 130)] }]) },
);

appTest(
  "a new video node and a new audio node grouped with 分组: the group encloses both where they were drawn, neither over the other",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    // As a user makes them: each title-bar button dragged onto the canvas.
    const surface = await driver.findElement(By.css(".canvas-view__surface")).getRect();
    const at = (dx, dy) => ({ x: Math.round(surface.x + surface.width / 2 + dx), y: Math.round(surface.y + surface.height / 2 + dy) });
    const make = async (label, point, count) => {
      const button = driver.findElement(By.css(`[aria-label="新建${label}节点"]`));
      await driver.actions().move({ origin: button }).press().move({ origin: button, x: 0, y: 20 }).move({ ...point, duration: 100 }).release().perform();
      return eventually(async () => {
        const made = await storeState(driver, "state.nodes.map((n) => n.id)");
        return made.length === count && made.at(-1);
      }, `the ${label} node`);
    };
    const video = await make("Video", at(-200, 0), 3);
    const audio = await make("Audio", at(200, 0), 4);
    const before = await drawnBoxes(driver);
    assert.ok(!overlap(before[video], before[audio]), JSON.stringify(before));

    await selectNodes(driver, [video, audio]);
    const groupButton = await eventually(async () => (await driver.findElements(By.css('[title="分组选中节点"]')))[0], "the 分组 button");
    await groupButton.click();
    const group = await eventually(() => storeState(driver, "state.nodes.find((n) => n.type === 'group')?.id"), "the group");
    const boxes = await eventually(async () => {
      const now = await drawnBoxes(driver);
      return now[group] && now;
    }, "the group drawn");
    assert.ok(encloses(boxes[group], boxes[video]) && encloses(boxes[group], boxes[audio]), JSON.stringify(boxes));
    assert.ok(!overlap(boxes[video], boxes[audio]), JSON.stringify(boxes));
    for (const id of [video, audio]) {
      assert.ok(Math.abs(boxes[id].x - before[id].x) < 1 && Math.abs(boxes[id].y - before[id].y) < 1, `${id} stays: ${JSON.stringify({ before, boxes })}`);
    }
  },
  // Two nodes far apart: the canvas opens fitted at zoom 0.8 around the empty middle between them.
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [textNode("l", -3000, 0), textNode("r", 3000, 0)] }]) },
);

appTest(
  "a group member aligned right with a free node beyond its group lines up with it, the group grown to hold it; it is saved where it is drawn and the selection frame is drawn around it",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    await selectNodes(driver, ["m", "f"]);
    const storedM = () => storeState(driver, "state.nodes.find((n) => n.id === 'm').position");
    await actUntil(
      () => driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform(),
      async () => (await storedM()).x !== 16,
      "the selection aligned right",
    );
    const savedNodes = await eventually(() => {
      const nodes = readCanvasFile(dirs, WF)?.data?.nodes;
      return nodes?.find((n) => n.id === "m")?.position.x !== 16 && Object.fromEntries(nodes.map((n) => [n.id, n]));
    }, "the aligned member in canvas.json");
    // f's right edge is at 1100: the 200 wide member at 900, 800 into its group, which grows to 1000.
    const saved = savedNodes.m.position;
    assert.deepEqual(saved, { x: 800, y: 42 });
    assert.deepEqual([savedNodes.g.position, savedNodes.g.width, savedNodes.g.height], [{ x: 100, y: 100 }, 1000, 300]);

    const zoom = await driver.executeScript(`${SHOWN_MATRIX} return shownMatrix().a;`);
    const wrappers = await drawnBoxes(driver, true);
    const drawn = { x: Math.round((wrappers.m.x - wrappers.g.x) / zoom), y: Math.round((wrappers.m.y - wrappers.g.y) / zoom) };
    assert.deepEqual(drawn, saved, JSON.stringify(wrappers));
    const boxes = await drawnBoxes(driver);
    const frame = await driver.executeScript(`return document.querySelector('[data-testid="selection-frame"]').getBoundingClientRect().toJSON();`);
    assert.ok(Math.abs(frame.x - Math.min(boxes.m.x, boxes.f.x)) < 1.5, JSON.stringify({ frame, boxes }));
    assert.ok(Math.abs(frame.y - Math.min(boxes.m.y, boxes.f.y)) < 1.5, JSON.stringify({ frame, boxes }));
  },
  { prepare: seedGroupedMember(16, { ...textNode("f", 900, 600), data: { ...textNode("f", 0, 0).data, width: 200, height: 100 } }) },
);

appTest(
  "a group member resized by its corner past its group's right edge stays where it is, its group grown to hold it",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    await clickToSelect(driver, "m");
    const handle = await eventually(async () => (await driver.findElements(By.css('.react-flow__node[data-id="m"] .text-node__resize.is-shown')))[0], "the resize handle");
    const zoom = await driver.executeScript(`${SHOWN_MATRIX} return shownMatrix().a;`);
    const corner = await handle.getRect();
    // 150 canvas units wider: 350 wide at x 150, past the 400 wide group's edge.
    await dragFromElementTo(driver, handle, { x: Math.round(corner.x + corner.width / 2 + 150 * zoom), y: Math.round(corner.y + corner.height / 2) });
    const nodes = await eventually(() => {
      const found = readCanvasFile(dirs, WF)?.data?.nodes;
      return found?.find((n) => n.id === "m")?.data.width > 200 && Object.fromEntries(found.map((n) => [n.id, n]));
    }, "the resized member in canvas.json");
    const saved = nodes.m;
    assert.deepEqual(saved.position, { x: 150, y: 42 });
    assert.ok(Math.abs(nodes.g.width - (150 + saved.data.width)) < 0.01, JSON.stringify(nodes));
    assert.equal(nodes.g.height, 300);

    const wrappers = await drawnBoxes(driver, true);
    const drawn = { x: (wrappers.m.x - wrappers.g.x) / zoom, y: (wrappers.m.y - wrappers.g.y) / zoom };
    assert.ok(Math.abs(drawn.x - saved.position.x) < 1 && Math.abs(drawn.y - saved.position.y) < 1, JSON.stringify({ drawn, saved }));
  },
  { prepare: seedGroupedMember(150) },
);

/**
 * A small project: "Group 1" (512 x 638 at the origin) holding two pictures one above the other, and
 * six text nodes in two columns beside it.
 */
function seedGroupOfPictures(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  const entry = storeMedia(dirs, WF, "image", makeMedia(made, "shot.png", "color=c=teal:s=64x36", ["-frames:v", "1"]), "镜头.png");
  const picture = (id, y) => ({
    id,
    type: "image",
    position: { x: 16, y },
    parentId: "g",
    extent: "parent",
    data: { label: id, image: { md5: entry.md5, ext: entry.ext }, width: 480, height: 270 },
  });
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [
        { id: "g", type: "group", position: { x: 0, y: 0 }, width: 512, height: 638, style: { zIndex: -1 }, data: { label: "Group 1", childIds: ["p1", "p2"] } },
        picture("p1", 42),
        picture("p2", 352),
        textNode("t1", 600, 0),
        textNode("t2", 950, 0),
        textNode("t3", 600, 250),
        textNode("t4", 950, 250),
        textNode("t5", 600, 500),
        textNode("t6", 950, 500),
      ],
    },
  ]);
  writeManifests(dirs, WF, { image: [entry] });
}

appTest(
  "a group box-selected with its pictures and the other nodes, arranged with 水平排列, moves as one: its pictures keep their places in it; one undo puts all back",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    await eventually(
      () =>
        driver.executeScript(
          `return ["p1", "p2"].every((id) => [...document.querySelectorAll('.react-flow__node[data-id="' + id + '"] img')].some((img) => img.complete && img.naturalWidth > 0));`,
        ),
      "both pictures drawn",
    );
    const seeded = await storeNodes(driver);

    // A selection box drawn over the whole project, from empty canvas above and left of it.
    const viewport = await shownViewport(driver);
    const pane = await driver.findElement(By.css(".react-flow")).getRect();
    const screen = (x, y) => ({ x: Math.round(pane.x + viewport.x + x * viewport.zoom), y: Math.round(pane.y + viewport.y + y * viewport.zoom) });
    await driver.actions().move(screen(-30, -40)).press().move({ ...screen(1280, 680), duration: 300 }).release().perform();
    await eventually(async () => (await storeState(driver, "state.nodes.filter((n) => n.selected).length")) === 9, "all 9 nodes selected");

    const layout = await eventually(async () => (await driver.findElements(By.xpath('//button[normalize-space()="布局"]')))[0], "the 布局 button");
    await layout.click();
    const row = await eventually(async () => (await driver.findElements(By.xpath('//*[normalize-space()="水平排列"]')))[0], "the 水平排列 entry");
    await row.click();

    const arranged = await eventually(async () => {
      const now = await storeNodes(driver);
      return now.find((n) => n.id === "t6").position.y === 0 && now;
    }, "the row in the canvas store");
    // Ordered by x, then y: the group, t1, t3, t5, t2, t4, t6, each 40 after the one before.
    const expected = {
      g: { x: 0, y: 0 },
      p1: { x: 16, y: 42 },
      p2: { x: 16, y: 352 },
      t1: { x: 552, y: 0 },
      t3: { x: 892, y: 0 },
      t5: { x: 1232, y: 0 },
      t2: { x: 1572, y: 0 },
      t4: { x: 1912, y: 0 },
      t6: { x: 2252, y: 0 },
    };
    assert.deepEqual(Object.fromEntries(arranged.map((n) => [n.id, n.position])), expected);
    const saved = await eventually(() => {
      const nodes = readCanvasFile(dirs, WF)?.data?.nodes;
      return nodes?.find((n) => n.id === "t6")?.position.y === 0 && nodes;
    }, "the row in canvas.json");
    assert.deepEqual(Object.fromEntries(saved.map((n) => [n.id, n.position])), expected);

    const boxes = await eventually(async () => {
      const now = await drawnBoxes(driver, true);
      return Math.abs(now.t1.x - (now.g.x + now.g.width + 40 * viewport.zoom)) < 1 && now;
    }, "the row drawn");
    assert.ok(encloses(boxes.g, boxes.p1) && encloses(boxes.g, boxes.p2), JSON.stringify(boxes));
    assert.ok(!overlap(boxes.p1, boxes.p2), JSON.stringify(boxes));
    await saveScreenshot(driver, "group-arranged-with-its-pictures");

    await driver.actions().keyDown(Key.CONTROL).sendKeys("z").keyUp(Key.CONTROL).perform();
    await eventually(async () => JSON.stringify(await storeNodes(driver)) === JSON.stringify(seeded), "the arrangement undone in one step");
  },
  { prepare: seedGroupOfPictures },
);

appTest(
  "a node hidden with 隐藏, after a restart, is taken by a selection box over its place and shown again with 显示选中节点",
  async (app) => {
    const { dirs } = app;
    const hiddenInFile = () => readCanvasFile(dirs, WF)?.data?.nodes?.find((n) => n.id === "h")?.data?.hidden === true;
    await canvasReady(app.driver, WF);
    await clickToSelect(app.driver, "h");
    const hide = await eventually(async () => (await app.driver.findElements(By.css('[title="隐藏选中节点"]')))[0], "the 隐藏 button");
    await hide.click();
    await eventually(async () => (await drawnNodeIds(app.driver)).join() === "v", "h no longer drawn");
    await eventually(hiddenInFile, "h saved hidden");
    await app.stop();

    const again = await launch(dirs);
    try {
      const { driver } = again;
      await canvasReady(driver, WF);
      assert.deepEqual(await drawnNodeIds(driver), ["v"]);
      await boxSelect(driver, { x: 480, y: -20 }, { x: 820, y: 170 });
      await eventually(() => storeState(driver, "state.nodes.find((n) => n.id === 'h').selected === true"), "h taken by the box");
      assert.equal(await storeState(driver, "state.nodes.find((n) => n.id === 'v').selected === true"), false);

      const show = await eventually(async () => (await driver.findElements(By.css('[title="显示选中节点"]')))[0], "the 显示 button");
      await show.click();
      await eventually(async () => (await drawnNodeIds(driver)).join() === "h,v", "h drawn again");
      await eventually(() => !hiddenInFile(), "h saved shown");
    } finally {
      await again.stop();
    }
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [textNode("v", 0, 0), textNode("h", 500, 0)] }]) },
);

/** Each node's stored place and size, by id. */
const storedBoxes = (driver) =>
  storeState(
    driver,
    `Object.fromEntries(state.nodes.map((n) => [n.id, { x: n.position.x, y: n.position.y, width: n.type === "group" ? n.width : n.data.width, height: n.type === "group" ? n.height : n.data.height }]))`,
  );

const matchSize = (driver, key) => driver.actions().keyDown(Key.CONTROL).keyDown(Key.SHIFT).sendKeys(key).keyUp(Key.SHIFT).keyUp(Key.CONTROL).perform();

/** Each member's drawn frame lies inside its group's. */
async function assertMembersInside(driver, groups) {
  const boxes = await drawnBoxes(driver, true);
  for (const [group, members] of Object.entries(groups)) {
    for (const member of members) assert.ok(encloses(boxes[group], boxes[member]), `${member} inside ${group}: ${JSON.stringify(boxes)}`);
  }
}

appTest(
  "统一最小尺寸 and 统一最大尺寸 over groups with their members: a group stops at what holds them, a nested group grown past its group's edge grows that group; no member moves",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    const seeded = await storedBoxes(driver);
    const members = { o: ["i", "q"], i: ["p"] };

    // Min over the outer group and a 200 x 100 node: the group ends at q's right edge and bottom.
    await selectNodes(driver, ["o", "f"]);
    await actUntil(() => matchSize(driver, "s"), async () => (await storedBoxes(driver)).o.width !== 600, "统一最小尺寸");
    const matched = await storedBoxes(driver);
    assert.deepEqual(matched, { ...seeded, o: { ...seeded.o, width: 550, height: 350 } });
    const { zoom } = await shownViewport(driver);
    await eventually(async () => Math.abs((await drawnBoxes(driver, true)).o.width - 550 * zoom) < 1, "the group drawn at its new size");
    await assertMembersInside(driver, members);
    const drawn = await drawnBoxes(driver, true);
    assert.ok(!overlap(drawn.i, drawn.q), JSON.stringify(drawn));

    // Max over the nested group and a 700 x 450 node: the nested group takes the size, its group grows around it.
    await selectNodes(driver, ["i", "big"]);
    await actUntil(() => matchSize(driver, "l"), async () => (await storedBoxes(driver)).i.width !== 250, "统一最大尺寸");
    const grown = await storedBoxes(driver);
    assert.deepEqual(grown, { ...matched, i: { ...matched.i, width: 700, height: 450 }, o: { ...matched.o, width: 716, height: 492 } });
    const saved = await eventually(() => {
      const nodes = readCanvasFile(dirs, WF)?.data?.nodes;
      return nodes?.find((n) => n.id === "o")?.width === 716 && Object.fromEntries(nodes.map((n) => [n.id, n]));
    }, "the grown groups in canvas.json");
    assert.deepEqual([saved.i.position, saved.p.position, saved.q.position], [seeded.i, seeded.p, seeded.q].map(({ x, y }) => ({ x, y })));
    await eventually(async () => {
      const boxes = await drawnBoxes(driver, true);
      return encloses(boxes.o, boxes.i);
    }, "the nested group drawn inside its grown group");
    await assertMembersInside(driver, members);
    await screenshotWhenPainted(driver, "match-size-over-nested-groups");
  },
  {
    prepare: (dirs) => {
      const text = (id, x, y, width, height, parentId) => ({
        ...textNode(id, x, y),
        ...(parentId ? { parentId, extent: "parent" } : {}),
        data: { ...textNode(id, 0, 0).data, width, height },
      });
      // o holds the group i (which holds p) and q; each group's middle is empty, for a click to select it.
      seedWorkflows(dirs, [
        {
          id: WF,
          name: "工作流 1",
          nodes: [
            { id: "o", type: "group", position: { x: 0, y: 0 }, width: 600, height: 400, style: { zIndex: -1 }, data: { label: "第一场", childIds: ["i", "q"] } },
            { id: "i", type: "group", position: { x: 16, y: 42 }, width: 250, height: 150, parentId: "o", extent: "parent", style: { zIndex: -1 }, data: { label: "镜头", childIds: ["p"] } },
            text("p", 130, 100, 100, 40, "i"),
            text("q", 400, 250, 150, 100, "o"),
            text("f", 800, 0, 200, 100),
            text("big", 800, 150, 700, 450),
          ],
        },
      ]);
    },
  },
);

appTest(
  "a selection box over a hidden node and its visible neighbour offers 显示, which shows both",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    assert.deepEqual(await drawnNodeIds(driver), ["v"]);
    await boxSelect(driver, { x: -20, y: -20 }, { x: 820, y: 170 });
    await eventually(() => storeState(driver, "state.nodes.every((n) => n.selected === true)"), "both taken by the box");
    const show = await eventually(async () => (await driver.findElements(By.css('[title="显示选中节点"]')))[0], "the 显示 button");
    await screenshotWhenPainted(driver, "show-offered-over-a-mixed-selection");
    await show.click();
    await eventually(async () => (await drawnNodeIds(driver)).join() === "h,v", "both drawn");
    assert.equal(await storeState(driver, "state.nodes.filter((n) => n.data.hidden === true).length"), 0);
    await eventually(() => readCanvasFile(dirs, WF)?.data?.nodes?.every((n) => n.data.hidden !== true), "both saved shown");
    await eventually(async () => (await driver.findElements(By.css('[title="隐藏选中节点"]'))).length > 0, "the toggle offering 隐藏 again");
    assert.equal(await driver.executeScript(`return document.body.innerText.includes("已隐藏选中节点");`), false);
    await screenshotWhenPainted(driver, "both-shown-after-show");
  },
  {
    prepare: (dirs) =>
      seedWorkflows(dirs, [{ id: WF, name: "工作流 1", nodes: [textNode("v", 0, 0), { ...textNode("h", 500, 0), data: { ...textNode("h", 0, 0).data, hidden: true } }] }]),
  },
);
