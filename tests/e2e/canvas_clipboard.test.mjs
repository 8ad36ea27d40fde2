import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { AGENT_PANEL_HIDDEN, appTest, eventually } from "./support/app.mjs";
import { openWorkflowWindowPage } from "./support/windows.mjs";
import { NODES_FORMAT, canvasShown, clipboardTarget, openAnotherWorkflowWindow, pressOnCanvas, serveClipboard } from "./support/clipboard.mjs";

const SOURCE = "wf-1700000000001";
const TARGET = "wf-1700000000002";

const md5Of = (file) => crypto.createHash("md5").update(fs.readFileSync(file)).digest("hex");

/** A small PNG named after its MD5, as stored files are, in the folder. */
function hashedPng(dirs, colour, folder) {
  const scratchFile = path.join(dirs.root, `${colour}.png`);
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", `color=c=${colour}:s=16x16`, "-frames:v", "1", scratchFile]);
  const md5 = md5Of(scratchFile);
  const file = path.join(folder, `${md5}.png`);
  fs.mkdirSync(folder, { recursive: true });
  fs.renameSync(scratchFile, file);
  return { md5, path: file };
}

/** Stores an image in the workflow's folder as the application would, and answers its manifest entry. */
function storeImage(dirs, workflowId, colour) {
  const { md5, path: file } = hashedPng(dirs, colour, path.join(dirs.dataFolder, "canvases", workflowId, "images"));
  return { md5, ext: "png", path: file, name: `${colour}.png`, size: fs.statSync(file).size, refs: [], createdAt: 1 };
}

function seedWorkflows(dirs, sourceContent) {
  const write = (workflowId, content) => {
    const folder = path.join(dirs.dataFolder, "canvases", workflowId);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify(content));
  };
  write(SOURCE, sourceContent);
  write(TARGET, { data: { nodes: [], edges: [] } });
  const index = [SOURCE, TARGET].map((id, i) => ({ id, name: `工作流 ${i + 1}`, createdAt: 1, updatedAt: 1 }));
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
  // The agent's install prompt would take the keyboard the shortcuts are pressed on.
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(AGENT_PANEL_HIDDEN));
}

const canvasNodes = (driver) =>
  driver.executeScript("return window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.map((n) => ({ id: n.id, type: n.type, data: n.data, parentId: n.parentId }))");
const canvasEdges = (driver) => driver.executeScript("return window.__PARVEL_AUTOMATION__.canvasStore.getState().edges");

const readManifest = (dirs, workflowId) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "canvases", workflowId, "canvas.json"), "utf8"))["image-manifest"] ?? [];
  } catch {
    return []; // not written yet
  }
};

let red;

appTest(
  "nodes copied in one workflow's window are pasted into another's with their media stored there",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, SOURCE);
    await canvasShown(driver, SOURCE);
    await driver.executeScript(
      `const state = window.__PARVEL_AUTOMATION__.canvasStore.getState();
       state.applyNodeChanges(["t", "i"].map((id) => ({ type: "select", id, selected: true })));`,
    );
    await pressOnCanvas(driver, "c");
    const copied = await eventually(() => clipboardTarget(NODES_FORMAT), "the payload on the clipboard");
    assert.deepEqual(JSON.parse(copied).nodes.map((n) => [n.id, n.srcWf]), [["t", SOURCE], ["i", SOURCE]]);

    await openAnotherWorkflowWindow(driver, TARGET);
    await pressOnCanvas(driver, "v");
    // Settled: the temporary keys are cleared (undefined reads as null through the driver).
    const pasted = await eventually(async () => {
      const nodes = await canvasNodes(driver);
      const image = nodes.find((n) => n.type === "image");
      return nodes.length === 2 && image?.data.__srcPath == null && nodes;
    }, "the pasted nodes settled");
    const [text, image] = pasted;
    assert.deepEqual([text.data.content, image.data.image.md5], ["台词", red.md5]);
    assert.deepEqual((await canvasEdges(driver)).map((e) => [e.source, e.target]), [[text.id, image.id]]);

    const storedCopy = path.join(dirs.dataFolder, "canvases", TARGET, "images", `${red.md5}.png`);
    assert.equal(md5Of(storedCopy), red.md5);
    await eventually(() => readManifest(dirs, TARGET).some((entry) => entry.md5 === red.md5), "the target's manifest entry");
  },
  {
    prepare(dirs) {
      red = storeImage(dirs, SOURCE, "red");
      seedWorkflows(dirs, {
        data: {
          nodes: [
            { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本", content: "台词" } },
            { id: "i", type: "image", position: { x: 500, y: 0 }, data: { label: "红", image: { md5: red.md5, ext: "png" } } },
          ],
          edges: [{ id: "e", source: "t", target: "i", type: "animated" }],
        },
        "image-manifest": [red],
      });
    },
  },
);

appTest(
  "a text another program put on the clipboard after nodes were copied is pasted as a text node, not as those nodes",
  async ({ driver }) => {
    await openWorkflowWindowPage(driver, SOURCE);
    await canvasShown(driver, SOURCE);
    await driver.executeScript(
      `window.__PARVEL_AUTOMATION__.canvasStore.getState().applyNodeChanges([{ type: "select", id: "t", selected: true }]);`,
    );
    await pressOnCanvas(driver, "c");
    await eventually(() => clipboardTarget(NODES_FORMAT), "the payload on the clipboard");

    // xclip answers every target it is asked for with its text, the payload format's too. (The
    // page reads a text only where a plain-text target is offered.)
    const text = "别的程序复制的一段话";
    const clipboard = await serveClipboard("text/plain;charset=utf-8", text);
    try {
      assert.equal(clipboardTarget(NODES_FORMAT), text);
      await pressOnCanvas(driver, "v");
      const nodes = await eventually(async () => {
        const found = await canvasNodes(driver);
        return found.length === 2 && found;
      }, "the pasted node");
      assert.deepEqual(
        nodes.map((n) => [n.type, n.data.content]),
        [
          ["text", "台词"],
          ["text", text],
        ],
      );
    } finally {
      clipboard.stop();
    }
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, {
        data: { nodes: [{ id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本", content: "台词" } }], edges: [] },
      });
    },
  },
);

appTest(
  "text from programs that offer no MIME text type, or UTF-8 under text/plain, is pasted as it reads",
  async ({ driver }) => {
    await openWorkflowWindowPage(driver, TARGET);
    await canvasShown(driver, TARGET);
    // xclip's default target is UTF8_STRING alone; text/plain names no character set.
    const texts = [
      ["UTF8_STRING", "终端里复制的一行 ✓"],
      ["text/plain", "文字"],
    ];
    for (const [target, text] of texts) {
      const clipboard = await serveClipboard(target, text);
      try {
        const before = (await canvasNodes(driver)).length;
        await pressOnCanvas(driver, "v");
        await eventually(async () => (await canvasNodes(driver)).length > before, `the text pasted from ${target}`);
      } finally {
        clipboard.stop();
      }
    }
    const nodes = await canvasNodes(driver);
    assert.deepEqual(
      nodes.map((n) => [n.type, n.data.content]),
      texts.map(([, text]) => ["text", text]),
    );
  },
  {
    prepare(dirs) {
      seedWorkflows(dirs, { data: { nodes: [], edges: [] } });
    },
  },
);

let outside;
let inside;

appTest(
  "a payload put on the clipboard by another program, naming a file outside the data folder, copies nothing",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, TARGET);
    await canvasShown(driver, TARGET);
    const node = (id, file, srcPath, relX) => ({
      id,
      type: "image",
      relX,
      relY: 0,
      data: { label: id, image: { md5: file.md5, ext: "png" } },
      parentId: null,
      srcPath,
      srcWf: SOURCE,
    });
    const payload = {
      version: 2,
      // The second names a stored file of another workflow, which is copied: once it is, the paste has settled.
      nodes: [node("outside", outside, outside.path, 0), node("inside", inside, inside.path, 600)],
      edges: [],
    };
    const clipboard = await serveClipboard(NODES_FORMAT, JSON.stringify(payload));
    try {
      await pressOnCanvas(driver, "v");
      const nodes = await eventually(async () => {
        const found = await canvasNodes(driver);
        return found.length === 2 && found[1].data.__srcPath == null && found;
      }, "the pasted nodes settled");
      assert.deepEqual(nodes.map((n) => n.data.label), ["outside", "inside"]);
      assert.equal("__srcPath" in nodes[0].data, false);
      assert.equal(nodes[1].data.image.size, fs.statSync(inside.path).size);
    } finally {
      clipboard.stop();
    }
    const images = path.join(dirs.dataFolder, "canvases", TARGET, "images");
    assert.deepEqual(fs.readdirSync(images), [`${inside.md5}.png`]);
    await eventually(() => readManifest(dirs, TARGET).length > 0, "the target's manifest");
    assert.deepEqual(readManifest(dirs, TARGET).map((entry) => entry.md5), [inside.md5]);
  },
  {
    prepare(dirs) {
      inside = storeImage(dirs, SOURCE, "blue");
      // Laid out like a stored file, but outside the data folder.
      outside = hashedPng(dirs, "green", path.join(dirs.root, "elsewhere", "canvases", SOURCE, "images"));
      seedWorkflows(dirs, { data: { nodes: [], edges: [] }, "image-manifest": [inside] });
    },
  },
);
