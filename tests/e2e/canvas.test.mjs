import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { canvasReady } from "./support/canvasView.mjs";
import { appTest, call, eventually } from "./support/app.mjs";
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
