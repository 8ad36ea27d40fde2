import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { boxSelect, canvasReady, drawnNodeIds, goHome, homeShown, openCard, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { appTest, call, eventually, saveScreenshot } from "./support/app.mjs";
import { toastShown } from "./support/media_nodes.mjs";
import { switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";

// Stored in a scrambled key order and with what belongs to the view, which the saved form drops.
const stored = {
  nodes: [
    {
      selected: true,
      measured: { width: 437, height: 169 },
      draggable: true,
      data: { label: "文本", kind: "text", content: "原文", width: 437, height: 169 },
      position: { x: 10, y: 20 },
      type: "text",
      id: "t",
      width: 437,
      height: 169,
    },
    {
      id: "i",
      type: "image",
      position: { x: 600, y: 20 },
      data: { label: "图片", width: 480, height: 270 },
      style: { opacity: 0.5, zIndex: 2 },
      deletable: false,
    },
  ],
  edges: [
    { data: { hint: 1 }, selected: true, label: "连线", type: "animated", target: "i", source: "t", id: "e" },
  ],
};

const expectedData = {
  nodes: [
    {
      id: "t",
      type: "text",
      position: { x: 10, y: 20 },
      data: { label: "文本", kind: "text", content: "改过了", width: 437, height: 169 },
      width: 437,
      height: 169,
    },
    { id: "i", type: "image", position: { x: 600, y: 20 }, data: { label: "图片", width: 480, height: 270 }, style: { zIndex: 2 } },
  ],
  edges: [{ id: "e", source: "t", target: "i", type: "animated", label: "连线" }],
};

function seedWorkflow(dirs) {
  const folder = path.join(dirs.dataFolder, "canvases", WF);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: stored, "image-manifest": [] }));
  const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
}

const toastTexts = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].map((t) => t.textContent)");

const readJson = (file) => {
  try {
    return JSON.parse(fs.readFileSync(file, "utf8"));
  } catch {
    return null; // not written yet
  }
};

appTest(
  "a document loaded into the canvas store and changed reaches its canvas file in the saved form",
  async ({ driver, dirs }) => {
    // The workflow window's page loads the workflow's canvas file into its canvas store.
    const opened = await call(driver, "open_workflow_window", { workflowId: WF });
    assert.equal(opened.status, 200, opened.text);
    await eventually(async () => (await driver.getAllWindowHandles()).length === 2, "the workflow window");
    await switchToLabel(driver, `wf-${WF}`);
    await eventually(
      () =>
        driver.executeScript(
          "const page = window.__PARVEL_AUTOMATION__; return !!page && page.canvasStore.getState().workflowId === arguments[0];",
          WF,
        ),
      "the workflow in the canvas store",
    );
    // A user edits a shown canvas: the first measurement of its nodes is behind.
    await canvasReady(driver, WF);
    await driver.executeScript(`
      const state = window.__PARVEL_AUTOMATION__.canvasStore.getState();
      state.updateNodeData("t", { content: "改过了" });
      state.setDataUntracked("i", { generating: true });`);

    const file = path.join(dirs.dataFolder, "canvases", WF, "canvas.json");
    const saved = await eventually(
      () => {
        const content = readJson(file);
        return content?.data?.nodes?.[0]?.data?.content === "改过了" && content;
      },
      "the change in the canvas file",
    );
    // Compared as text: the saved form fixes the key order too.
    assert.equal(JSON.stringify(saved.data), JSON.stringify(expectedData));
    assert.deepEqual(saved["image-manifest"], []);

    // The save also moved the index entry's update time and stored the statistics with it.
    const entry = await eventually(() => {
      const found = readJson(path.join(dirs.dataFolder, "parvel2-workflows.json"))?.index?.[0];
      return found?.updatedAt > 1 && found;
    }, "the index entry's update");
    assert.equal(entry.stats.at, entry.updatedAt);
    assert.deepEqual([entry.stats.nodes, entry.stats.edges, entry.stats.cv], [2, 1, 1]);
  },
  { prepare: seedWorkflow },
);

const REPAIRED = "wf-1700000000001";
// Written by hand, spaces and line breaks included: the copy must be this very text.
const withoutEdges = `{"data": {"nodes": [
  {"id": "a", "type": "text", "position": {"x": 0, "y": 0}, "data": {"label": "甲", "kind": "text", "content": "第一段"}},
  {"id": "b", "type": "text", "position": {"x": 520, "y": 0}, "data": {"label": "乙", "kind": "text", "content": "第二段"}},
  {"id": "c", "type": "text", "position": {"x": 0, "y": 300}, "data": {"label": 123, "kind": "text", "content": "第三段", "width": "wide", "height": -5}}
]}, "image-manifest": []}
`;
const OTHER = "wf-1700000000002";

appTest(
  "a canvas file without an edge list opens with both nodes, says what was repaired, and keeps the file as it was beside it",
  async ({ driver, dirs }) => {
    await canvasReady(driver, REPAIRED);
    await toastShown(driver, "已修复项目「修复」的画布文件：缺少连线列表；1 个节点的标题无法识别，已换成默认标题；1 个节点的尺寸无效，已恢复默认尺寸");
    const folder = path.join(dirs.dataFolder, "canvases", REPAIRED);
    await toastShown(driver, `原文件已另存为 ${folder}/canvas.before-repair-`);

    const saved = await eventually(() => {
      const content = readJson(path.join(folder, "canvas.json"));
      return Array.isArray(content?.data?.edges) && content;
    }, "the repaired canvas saved");
    assert.deepEqual(
      saved.data.nodes.map((node) => [node.id, node.data.content, node.data.label, node.data.width, node.data.height]),
      [
        ["a", "第一段", "甲", 437, 169],
        ["b", "第二段", "乙", 437, 169],
        ["c", "第三段", "Text 3", 437, 169],
      ],
    );
    assert.deepEqual(saved.data.edges, []);
    const copies = fs.readdirSync(folder).filter((name) => name.startsWith("canvas.before-repair-"));
    assert.equal(copies.length, 1, copies.join());
    assert.match(copies[0], /^canvas\.before-repair-\d{8}-\d{6}\.json$/);
    assert.equal(fs.readFileSync(path.join(folder, copies[0]), "utf8"), withoutEdges);
    assert.ok((await toastTexts(driver)).some((text) => text.includes(copies[0])), "the toast names the copy");
    await saveScreenshot(driver, "canvas-file-repaired-on-load");

    // The next project opened was not repaired: the message does not stay over it.
    await goHome(driver);
    await homeShown(driver);
    await openCard(driver, OTHER);
    await canvasReady(driver, OTHER);
    await eventually(async () => !(await toastTexts(driver)).some((text) => text.includes("已修复")), "the repair message gone");
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, [{ id: REPAIRED, name: "修复" }, { id: OTHER, name: "完好" }]);
      fs.writeFileSync(path.join(dirs.dataFolder, "canvases", REPAIRED, "canvas.json"), withoutEdges);
    },
  },
);

const OVERSIZED = "wf-1700000000003";
// Written by hand: numbers JSON allows, but no canvas holds.
const oversized = `{"data": {"nodes": [
  {"id": "g", "type": "group", "position": {"x": 600, "y": 0}, "width": "wide", "height": -5, "data": {"label": "第一场", "childIds": ["m"]}},
  {"id": "m", "type": "text", "parentId": "g", "extent": "parent", "position": {"x": 16, "y": 42}, "data": {"label": "乙", "kind": "text", "content": "组里", "width": 200, "height": 100}},
  {"id": "a", "type": "text", "position": {"x": 0, "y": 300}, "data": {"label": "甲", "kind": "text", "content": "很宽", "width": 1e308, "height": 169}},
  {"id": "far", "type": "text", "position": {"x": 1e308, "y": 0}, "data": {"label": "丙", "kind": "text", "content": "很远", "width": 300, "height": 150}}
], "edges": []}, "image-manifest": []}
`;

appTest(
  "a canvas file with a node 1e308 wide, one 1e308 to the right and a group sized \"wide\" by -5 opens with every node drawn, says what was repaired, and keeps the file as it was",
  async ({ driver, dirs }) => {
    await canvasReady(driver, OVERSIZED);
    await toastShown(
      driver,
      "已修复项目「超大」的画布文件：1 个节点的位置超出画布范围，已移到原点；1 个节点的尺寸无效，已恢复默认尺寸；1 个分组的尺寸无效，已按其中的节点重新计算",
    );
    const folder = path.join(dirs.dataFolder, "canvases", OVERSIZED);
    await toastShown(driver, `原文件已另存为 ${folder}/canvas.before-repair-`);
    const copies = fs.readdirSync(folder).filter((name) => name.startsWith("canvas.before-repair-"));
    assert.equal(copies.length, 1, copies.join());
    assert.equal(fs.readFileSync(path.join(folder, copies[0]), "utf8"), oversized);

    // Every node drawn inside the canvas pane, at a size it can be drawn at; the group with its title, around its member.
    const drawn = await eventually(
      () =>
        driver.executeScript(`
          const pane = document.querySelector(".react-flow").getBoundingClientRect();
          const boxes = {};
          for (const el of document.querySelectorAll(".react-flow__node[data-id]")) boxes[el.dataset.id] = el.getBoundingClientRect().toJSON();
          const inside = (b) => b.left >= pane.left && b.top >= pane.top && b.right <= pane.right && b.bottom <= pane.bottom && b.width > 0 && b.height > 0;
          return ["g", "m", "a", "far"].every((id) => boxes[id] && inside(boxes[id])) && boxes;`),
      "every node drawn in the pane",
    );
    const encloses = (outer, inner) => inner.left >= outer.left - 0.5 && inner.top >= outer.top - 0.5 && inner.right <= outer.right + 0.5 && inner.bottom <= outer.bottom + 0.5;
    assert.ok(encloses(drawn.g, drawn.m), JSON.stringify(drawn));
    const title = await driver.executeScript(`return document.querySelector('.react-flow__node[data-id="g"]').textContent;`);
    assert.ok(title.includes("第一场"), title);
    await saveScreenshot(driver, "canvas-file-oversized-repaired-on-load");

    const saved = await eventually(() => {
      const nodes = readJson(path.join(folder, "canvas.json"))?.data?.nodes;
      return nodes?.find((n) => n.id === "a")?.data.width === 437 && nodes;
    }, "the repaired canvas saved");
    assert.deepEqual(
      saved.map((n) => [n.id, n.position, n.width, n.height, n.data.width, n.data.height]),
      [
        ["g", { x: 600, y: 0 }, 232, 158, undefined, undefined],
        ["m", { x: 16, y: 42 }, undefined, undefined, 200, 100],
        ["a", { x: 0, y: 300 }, undefined, undefined, 437, 169],
        ["far", { x: 0, y: 0 }, undefined, undefined, 300, 150],
      ],
    );
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, [{ id: OVERSIZED, name: "超大" }]);
      fs.writeFileSync(path.join(dirs.dataFolder, "canvases", OVERSIZED, "canvas.json"), oversized);
    },
  },
);

const HIDDEN_BY_FILE = "wf-1700000000004";
const text = (id, x, more = {}) => ({ id, type: "text", position: { x, y: 0 }, data: { label: id, kind: "text", content: id, width: 300, height: 150 }, ...more });

appTest(
  "a node a canvas file hides in the canvas component's own way is taken by a selection box over its place and shown again with 显示选中节点",
  async ({ driver, dirs }) => {
    await canvasReady(driver, HIDDEN_BY_FILE);
    assert.deepEqual(await drawnNodeIds(driver), ["v"]);
    await boxSelect(driver, { x: 480, y: -20 }, { x: 820, y: 170 });
    await eventually(() => storeState(driver, "state.nodes.find((n) => n.id === 'h').selected === true"), "h taken by the box");
    const show = await eventually(async () => (await driver.findElements(By.css('[title="显示选中节点"]')))[0], "the 显示 button");
    await show.click();
    await eventually(async () => (await drawnNodeIds(driver)).join() === "h,v", "h drawn again");
    await toastShown(driver, "已修复项目「藏」的画布文件：1 个节点以本程序不认识的方式隐藏，已改为本程序的隐藏，框选后可点「显示」");
    await saveScreenshot(driver, "canvas-file-hidden-node-shown");

    const file = path.join(dirs.dataFolder, "canvases", HIDDEN_BY_FILE, "canvas.json");
    const saved = await eventually(() => readJson(file)?.data?.nodes?.find((n) => n.id === "h" && n.data.hidden !== true), "h saved shown");
    assert.equal("hidden" in saved, false);
  },
  { prepare: (dirs) => seedWorkflows(dirs, [{ id: HIDDEN_BY_FILE, name: "藏", nodes: [text("v", 0), text("h", 500, { hidden: true })] }]) },
);
