/**
 * Canvas document figures: load and normalise, history equality, history memory and the page's
 * part of one autosave. Run with `npx vitest bench --run` from ui/. Each figure is printed with its
 * budget and with a ratio against a baseline measured in the same run on the same data.
 */

import v8 from "node:v8";
import vm from "node:vm";
import { bench, describe } from "vitest";
import { startCanvasAutosave, type CanvasSaveTarget } from "../canvas/file/autosave";
import type { CanvasFileAccess, MediaStoreCommands } from "../canvas/file/mediaAccess";
import { createMediaRegisters, type MediaRegisters } from "../canvas/file/mediaRegisters";
import { documentsEqual } from "../canvas/model/history/equality";
import { createCanvasStore, type CanvasStore } from "../canvas/store/canvasStore";
import { createReport, makeDocument, timeMedian } from "./figures";

const report = createReport();

v8.setFlagsFromString("--expose-gc");
const gc = vm.runInNewContext("gc") as () => void;

const noFiles: CanvasFileAccess = { readKeys: async () => ({}), writeKeys: async () => {} };
const noCommands = {} as MediaStoreCommands;

// Load and normalise 5,000 nodes; baseline: JSON.parse of the same file text.
const big = makeDocument(5000);
const bigText = JSON.stringify(big);
const loadStore = createCanvasStore();
const loadMs = timeMedian(15, () => loadStore.getState().loadDocument(JSON.parse(bigText), "wf"));
const parseMs = timeMedian(15, () => JSON.parse(bigText));
report.figure("load + normalise 5,000 nodes (incl. parse)", loadMs, "ms", 200, "JSON.parse", parseMs);

// History equality at 5,000 nodes; baseline: one pass over the node list comparing ids.
const equalityStore = createCanvasStore();
equalityStore.getState().loadDocument(big, "wf");
const live = equalityStore.getState();
const middle = 2500;
const oneEdited = { nodes: live.nodes.map((n, i) => (i === middle ? { ...n, selected: true } : n)), edges: live.edges };
const reordered = { nodes: [...live.nodes].reverse(), edges: live.edges };
const idPass = timeMedian(50, () => {
  let same = 0;
  for (let i = 0; i < live.nodes.length; i++) if (live.nodes[i]!.id === oneEdited.nodes[i]!.id) same++;
  if (same < 0) throw new Error();
});
report.figure("equality, one node selected (5,000)", timeMedian(50, () => documentsEqual(live, oneEdited)), "ms", 2, "id pass", idPass);
report.figure("equality, whole list reordered (5,000)", timeMedian(50, () => documentsEqual(live, reordered)), "ms", 2, "id pass", idPass);

// Memory of 100 history entries on 5,000 nodes; baseline: one structured clone of the document.
function historyMemoryMb(store: CanvasStore): number {
  gc();
  const before = process.memoryUsage().heapUsed;
  for (let i = 0; i < 100; i++) store.getState().updateNodeData(store.getState().nodes[(i * 37) % 5000]!.id, { prompt: `edit ${i}` });
  gc();
  const after = process.memoryUsage().heapUsed;
  if (store.getState().pastStates.length !== 100) throw new Error("history not recorded");
  return (after - before) / 2 ** 20;
}
const memoryStore = createCanvasStore();
memoryStore.getState().loadDocument(big, "wf");
const historyMb = historyMemoryMb(memoryStore);
gc();
const cloneBefore = process.memoryUsage().heapUsed;
const clone = structuredClone(big);
gc();
const cloneMb = (process.memoryUsage().heapUsed - cloneBefore) / 2 ** 20;
if (clone.nodes.length !== 5000) throw new Error();
report.figure("100 history entries on 5,000 nodes", historyMb, "MB", 20, "deep copy", cloneMb);

// The page's part of one autosave at 2,000 nodes; baseline: JSON.stringify of the document.
async function autosaveSetup(): Promise<{ store: CanvasStore; registers: MediaRegisters; target: CanvasSaveTarget }> {
  const store = createCanvasStore();
  const registers = createMediaRegisters({ files: noFiles, commands: noCommands });
  const medium = makeDocument(2000);
  for (const node of medium.nodes) {
    const ref = (node.data.image ?? node.data.video ?? node.data.audio) as { md5: string; ext: string } | undefined;
    if (!ref) continue;
    const register = registers[node.type as "image" | "video" | "audio"];
    await register.registerExternal("wf", { md5: ref.md5, ext: ref.ext, path: `/data/${ref.md5}.${ref.ext}`, name: `file.${ref.ext}`, size: 1000 });
  }
  store.getState().loadDocument(medium, "wf");
  const target: CanvasSaveTarget = {
    hasWorkflow: () => true,
    saveRefusal: () => null,
    saveWorkflow: () => {},
    saveWorkflowAsync: async () => {},
    setWorkflowStats: () => {},
  };
  return { store, registers, target };
}
const { store: saveStore, registers, target } = await autosaveSetup();
const autosave = startCanvasAutosave({ store: saveStore, target, registers });
let tick = 0;
const autosaveMs = timeMedian(30, () => {
  saveStore.getState().updateNodeData(saveStore.getState().nodes[tick++ % 2000]!.id, { prompt: `p${tick}` });
  autosave.flushSave();
});
const stringifyMs = timeMedian(30, () => JSON.stringify(saveStore.getState().nodes));
report.figure("page part of one autosave (2,000 nodes)", autosaveMs, "ms", 20, "JSON.stringify", stringifyMs);

report.print("canvas figures (median)");

describe("canvas document", () => {
  bench("load + normalise 5,000 nodes", () => loadStore.getState().loadDocument(JSON.parse(bigText), "wf"));
  bench("equality, one node selected (5,000)", () => {
    documentsEqual(live, oneEdited);
  });
  bench("autosave page part (2,000 nodes)", () => {
    saveStore.getState().updateNodeData(saveStore.getState().nodes[tick++ % 2000]!.id, { prompt: `p${tick}` });
    autosave.flushSave();
  });
});
