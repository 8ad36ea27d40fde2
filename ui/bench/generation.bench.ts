// @vitest-environment happy-dom
/**
 * Generation figures that Node can measure without the application: a page starting its task
 * manager over 1,000 stored task records, and a panel's model side (options, effective model,
 * parameters, current values, price) against a catalogue of 500 models, with a count of how often
 * that work runs again while the prompt is typed into (it should not). Run with
 * `npx vitest bench --run bench/generation.bench.ts` from ui/. Each figure is printed with its
 * budget and a ratio against a baseline measured in the same run on the same data; the frame times
 * of a canvas whose tasks push progress come from bench/generation_bench.sh, which runs the application.
 */

import { createElement } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { bench, describe } from "vitest";
import type { ModelRecord } from "../backend/model/catalogue";
import type { Clock } from "../backend/wiring/runtime";
import { FakeBackend, openBackendWindow } from "../test/fakeBackend";
import { FakeStoreBus } from "../test/fakeStoreBus";
import { createReport, median, timeMedian } from "./figures";

/** Calls of what a panel derives from the catalogue and the node, counted while the keystrokes run. */
const calls = vi.hoisted(() => ({ count: 0 }));
type Module = Record<string, unknown>;
const counting = (actual: Module, ...names: string[]) =>
  Object.fromEntries(
    Object.entries(actual).map(([name, value]) =>
      names.includes(name) && typeof value === "function"
        ? [name, (...args: unknown[]) => (calls.count++, (value as (...a: unknown[]) => unknown)(...args))]
        : [name, value],
    ),
  );
vi.mock("../backend/model/modelOptions", async (original) => counting(await original<Module>(), "mergeModelOptions", "chosenOption"));
vi.mock("../backend/model/paramFields", async (original) => counting(await original<Module>(), "parseParamFields"));
vi.mock("../nodes/generation/panel/model/modelChoice", async (original) => counting(await original<Module>(), "effectiveModelId", "offlineModel"));
vi.mock("../nodes/generation/panel/model/currentValues", async (original) => counting(await original<Module>(), "currentParamValues"));
vi.mock("../nodes/generation/panel/model/price", async (original) => counting(await original<Module>(), "priceOf"));

const report = createReport();
const STORE_FILE = "parvel2-store.json";
const WORKFLOW = "wf-1700000000000";
const START = 1_800_000_000_000;

// The task manager's tick and the poll timers would run on between samples: this clock never fires.
const quietClock: Clock = {
  now: () => START + 60_000,
  setTimeout: () => 0 as unknown as ReturnType<typeof setTimeout>,
  clearTimeout: () => {},
  setInterval: () => 0 as unknown as ReturnType<typeof setTimeout>,
  clearInterval: () => {},
};

/** Stored records as a day of work leaves them: `followed` still running, the rest ended. */
function storedRecords(count: number, followed: number): Record<string, unknown>[] {
  return Array.from({ length: count }, (_, i) => {
    const running = i < followed;
    const ended = i % 5 === 0 ? { phase: "failed", error: "生成失败" } : { phase: "done", media: [{ md5: i.toString(16).padStart(32, "0"), ext: "png" }] };
    return {
      clientTaskId: `t-${START}-${i.toString(16).padStart(8, "0")}`,
      userId: "5381abcd",
      workflowId: `${WORKFLOW.slice(0, -3)}${String(i % 20).padStart(3, "0")}`,
      nodeId: `image-${i}`,
      kind: "image",
      model: "gpt-image-2",
      params: { prompt: "a red fox in the snow, cinematic", aspectRatio: "16:9", resolution: "2K", n: "1", images: "<2 张参考图>" },
      serverTaskId: String(10_000 + i),
      createdAt: START - 3_600_000 + i * 1000,
      updatedAt: START - 1_800_000 + i * 1000,
      poll: { nextAt: START, attempts: 0 },
      progress: running ? 40 : 100,
      resultUrls: running ? undefined : [`https://cdn.example.com/r/${i}.png`],
      applied: !running,
      ownerWindow: "main",
      ...(running ? { phase: "running" } : ended),
    };
  });
}

/**
 * From the call of `initGenerationTasks` to its promise settling (records read, the window list
 * asked for, followed records recovered, the store flushed), in a fresh page each sample.
 */
async function initMs(records: Record<string, unknown>[], runs: number): Promise<number> {
  const samples: number[] = [];
  for (let run = 0; run < runs + 2; run++) {
    const bus = new FakeStoreBus();
    bus.seedFile(STORE_FILE, { "auth-token": "u-1", "generation-tasks": records });
    const backend = new FakeBackend();
    const { bridge, api } = await openBackendWindow(bus, backend);
    api.setBackendRuntime({ fetch: backend.fetch, openSocket: backend.openSocket, clock: quietClock });
    bridge.handle("plugin:window|get_all_windows", () => ["main"]);
    const start = performance.now();
    await api.initGenerationTasks();
    const elapsed = performance.now() - start;
    if (api.listGenerationTasks().length !== records.length) throw new Error("records lost on start");
    // The first two warm up the module loader and the engine.
    if (run >= 2) samples.push(elapsed);
  }
  return median(samples);
}

/** The work the store's read already does for the same list: its JSON text parsed. */
function parseMs(records: Record<string, unknown>[]): number {
  const text = JSON.stringify(records);
  return timeMedian(15, () => JSON.parse(text));
}

const TYPES = ["IMAGE", "VIDEO", "AUDIO"] as const;

/** Models of the three media types in turn, each with a parameter schema and surcharges. */
function modelCatalogue(count: number): ModelRecord[] {
  const choices = (...values: string[]) => values.map((value) => ({ value, label: value }));
  return Array.from({ length: count }, (_, i) => ({
    code: `${TYPES[i % 3]!.toLowerCase()}-model-${i}`,
    name: `模型 ${i}`,
    type: TYPES[i % 3],
    enabled: i % 17 !== 0,
    remark: "文生图与参考图生图",
    paramsJson: JSON.stringify([
      { key: "n", name: "张数", options: choices("1", "2", "4") },
      { key: "resolution", name: "分辨率", options: choices("1K", "2K", "4K") },
      { key: "aspect_ratio", name: "比例", options: choices("1:1", "16:9", "9:16", "4:3", "3:4", "21:9") },
      { key: "duration", name: "时长", min: 5, max: 10, perSecond: i % 3 === 1 },
      { key: "images", name: "参考图", array: true, maxItems: 4, ignoredWhen: ["resolution=1K"] },
    ]),
    priceRulesJson: JSON.stringify({ surcharges: { resolution: { "2K": 5, "4K": 10 }, images: { "*": 2 } } }),
    billingMode: "PER_CALL",
    inputPrice: 5 + (i % 7),
  }));
}

const KEYSTROKES = 50;

/** The node whose panel is measured: an image node naming a model near the catalogue's end, with values set. */
const panelNode = (id: string) => ({
  id,
  type: "image",
  position: { x: 0, y: 0 },
  data: { label: "", kind: "image", modelId: "image-model-480", params: { resolution: "4K", aspect_ratio: "16:9" }, count: "2张", prompt: "" },
});

/**
 * A page with 500 models loaded and a canvas of image nodes; each figure from the render call of a
 * panel's model side (options, effective model, parameters, current values, price) to its commit.
 * Baseline: the same render of a component that only reads the node's data.
 */
async function measurePanel() {
  const bus = new FakeStoreBus();
  const nodes = Array.from({ length: 40 }, (_, i) => panelNode(`image-${i}`));
  bus.seedFile(`canvases/${WORKFLOW}/canvas.json`, { data: { nodes, edges: [] } });
  bus.seedFile(STORE_FILE, { "auth-token": "u-1" });
  const backend = new FakeBackend();
  backend.on("GET", "/api/models", { body: modelCatalogue(500) });
  backend.on("GET", "/api/wallet", { body: { balance: 1000 } });
  const { api } = await openBackendWindow(bus, backend);
  api.setBackendRuntime({ fetch: backend.fetch, openSocket: backend.openSocket, clock: quietClock });
  const canvas = await import("../canvas");
  const generation = await import("../nodes/generation");
  await canvas.openWorkflowInCanvas(WORKFLOW);
  await api.fetchModelCatalogue();

  const shown = { setText: (_text: string) => {}, renders: 0 };
  const nodeData = (nodeId: string) => canvas.useCanvasStore((state) => state.nodes.find((node) => node.id === nodeId)!.data);
  function Panel({ nodeId }: { nodeId: string }) {
    const data = nodeData(nodeId);
    const draft = generation.usePromptDraft(nodeId);
    const choice = generation.useModelChoice("image", data);
    const params = generation.useParamChoice("image", nodeId, data, choice);
    const price = generation.usePrice({ kind: "image", choice, values: params.values });
    if (price.label === null) throw new Error("the model has no price");
    shown.setText = draft.setText;
    shown.renders++;
    return null;
  }
  function DraftOnly({ nodeId }: { nodeId: string }) {
    nodeData(nodeId);
    shown.setText = generation.usePromptDraft(nodeId).setText;
    shown.renders++;
    return null;
  }
  function DataOnly({ nodeId }: { nodeId: string }) {
    nodeData(nodeId);
    return null;
  }
  const host = document.createElement("div");
  document.body.append(host);
  const renderMs = (component: typeof Panel, nodeId: string) => {
    const root = createRoot(host);
    const start = performance.now();
    flushSync(() => root.render(createElement(component, { nodeId })));
    const elapsed = performance.now() - start;
    root.unmount();
    return elapsed;
  };

  const first: number[] = [];
  const next: number[] = [];
  const bare: number[] = [];
  for (let run = 0; run < 18; run++) {
    // A catalogue fetched again drops the picker lists: the first panel builds them.
    await api.fetchModelCatalogue();
    first.push(renderMs(Panel, `image-${2 * run}`));
    next.push(renderMs(Panel, `image-${2 * run + 1}`));
    bare.push(renderMs(DataOnly, `image-${2 * run}`));
  }

  let text = "";
  const keystroke = () => {
    text = text.length > 200 ? "" : `${text}猫`;
    const start = performance.now();
    flushSync(() => shown.setText(text));
    return performance.now() - start;
  };
  /** Types into a mounted panel; answers the median keystroke and how often the counted functions ran meanwhile. */
  const typeInto = (component: typeof Panel, nodeId: string) => {
    const root = createRoot(host);
    calls.count = 0;
    flushSync(() => root.render(createElement(component, { nodeId })));
    const onMount = calls.count;
    calls.count = 0;
    shown.renders = 0;
    const ms = median(Array.from({ length: KEYSTROKES }, keystroke));
    if (shown.renders !== KEYSTROKES) throw new Error("a keystroke did not render the panel");
    return { ms, onMount, onKeystrokes: calls.count, root };
  };
  const draftOnly = typeInto(DraftOnly, "image-38");
  draftOnly.root.unmount();
  const typed = typeInto(Panel, "image-39");
  // The counting must see the panel's work at all, or "none per keystroke" would say nothing.
  if (typed.onMount === 0) throw new Error("the counted functions never ran");
  return {
    firstMs: median(first.slice(3)),
    nextMs: median(next.slice(3)),
    bareMs: median(bare.slice(3)),
    keystrokeMs: typed.ms,
    draftOnlyMs: draftOnly.ms,
    onMount: typed.onMount,
    recomputed: typed.onKeystrokes,
    keystroke,
  };
}

const GENERATING_NODES = 200;

/**
 * A page showing 200 image nodes whose tasks run; each sample from a progress message handed to the
 * push socket to the end of the work it causes (records changed, listeners told, the changed badges
 * drawn in the next animation frame), over a message for every task. Baseline: the same messages with no badge drawn.
 */
async function measurePushedProgress() {
  const bus = new FakeStoreBus();
  const nodes = Array.from({ length: GENERATING_NODES }, (_, i) => panelNode(`image-${i}`));
  const records = storedRecords(GENERATING_NODES, GENERATING_NODES).map((record, i) => ({
    ...record,
    serverTaskId: String(10_000 + i),
    workflowId: WORKFLOW,
    nodeId: `image-${i}`,
  }));
  bus.seedFile(`canvases/${WORKFLOW}/canvas.json`, { data: { nodes, edges: [] } });
  bus.seedFile(STORE_FILE, { "auth-token": "u-1", "generation-tasks": records });
  const backend = new FakeBackend();
  const { bridge, api } = await openBackendWindow(bus, backend);
  api.setBackendRuntime({ fetch: backend.fetch, openSocket: backend.openSocket, clock: quietClock });
  bridge.handle("plugin:window|get_all_windows", () => ["main"]);
  const canvas = await import("../canvas");
  const generation = await import("../nodes/generation");
  await canvas.openWorkflowInCanvas(WORKFLOW);
  await api.initGenerationTasks();
  api.attachWorkflowTasks(WORKFLOW);
  api.startPushSocket();
  const socket = backend.lastSocket()!;
  socket.open();

  let progress = 1;
  const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  /** A message for every task, then the frame that draws them; answers the time per message. */
  const pushAll = async () => {
    progress = (progress % 99) + 1;
    const start = performance.now();
    for (const record of records) {
      socket.receive({ type: "task", task: { id: record.serverTaskId, status: "RUNNING", progress }, wallet: null });
    }
    await nextFrame();
    return (performance.now() - start) / records.length;
  };
  const bare = [await pushAll(), await pushAll(), await pushAll()];
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  const badges = nodes.map((node) =>
    createElement(generation.GenerationProgress, { key: node.id, nodeId: node.id, type: "image", data: { ...node.data, generating: true } }),
  );
  flushSync(() => root.render(badges));
  const drawn = [await pushAll(), await pushAll(), await pushAll()];
  if (!host.textContent?.includes(`${progress}%`)) throw new Error("the badges do not show the pushed progress");
  root.unmount();
  return { drawnMs: median(drawn), bareMs: median(bare) };
}

const mixed = storedRecords(1000, 200);
const allFollowed = storedRecords(1000, 1000);
const baselineMs = parseMs(mixed);
report.figure("initGenerationTasks, 1,000 records (200 running)", await initMs(mixed, 9), "ms", 300, "JSON.parse", baselineMs);
report.figure("initGenerationTasks, 1,000 records all running", await initMs(allFollowed, 9), "ms", 300, "JSON.parse", parseMs(allFollowed));

const panelFigures = await measurePanel();
report.figure("a panel's model choice, first (500 models)", panelFigures.firstMs, "ms", 16, "data-only panel", panelFigures.bareMs);
report.figure("a panel's model choice, next node (lists kept)", panelFigures.nextMs, "ms", 16, "data-only panel", panelFigures.bareMs);
report.figure("a prompt keystroke in the panel", panelFigures.keystrokeMs, "ms", 16, "draft-only panel", panelFigures.draftOnlyMs);
const pushed = await measurePushedProgress();
// 200 tasks each pushing once a second leave the page 5 ms a message.
report.figure("one pushed progress, 200 badges drawn", pushed.drawnMs, "ms", 5, "no badge drawn", pushed.bareMs);
report.print("generation figures (median)");
console.log(
  `the panel's options, model, parameter and price functions ran ${panelFigures.onMount} times on mounting, ` +
    `${panelFigures.recomputed} times over ${KEYSTROKES} prompt keystrokes (target: none)\n`,
);

describe("generation", () => {
  bench("a prompt keystroke in a panel over 500 models", () => {
    panelFigures.keystroke();
  });
});
