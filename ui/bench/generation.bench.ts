/**
 * Generation figures that Node can measure without the application: a page starting its task
 * manager over 1,000 stored task records, and a node's model choice (options, effective model,
 * parameter fields, price) against a catalogue of 500 models. Run with
 * `npx vitest bench --run bench/generation.bench.ts` from ui/. Each figure is printed with its
 * budget and a ratio against a baseline measured in the same run on the same data; the frame times
 * of a canvas whose tasks push progress come from bench/generation_bench.sh, which runs the application.
 */

import { bench, describe } from "vitest";
import type { Clock } from "../backend/wiring/runtime";
import { FakeBackend, openBackendWindow } from "../test/fakeBackend";
import { FakeStoreBus } from "../test/fakeStoreBus";
import { catalogueOf, modelCode, type Catalogue, type ModelRecord } from "../backend/model/catalogue";
import { chosenOption, chosenServerModel, mergeModelOptions } from "../backend/model/modelOptions";
import { parseParamFields } from "../backend/model/paramFields";
import { totalPrice } from "../backend/model/pricing";
import { createReport, median, timeMedian } from "./figures";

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
function parseMs(records: Record<string, unknown>[], runs: number): number {
  const text = JSON.stringify(records);
  const samples: number[] = [];
  for (let run = 0; run < runs; run++) {
    const start = performance.now();
    JSON.parse(text);
    samples.push(performance.now() - start);
  }
  return median(samples);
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

/** What a node's panel derives from the catalogue and its data: the picker's list, the chosen model, its fields and the price. */
function chooseForNode(catalogue: Catalogue | null, data: Record<string, string>) {
  const options = mergeModelOptions(catalogue, [], "IMAGE");
  const option = chosenOption(options, data.model);
  const model = chosenServerModel(catalogue, option, "IMAGE");
  const fields = parseParamFields(model?.paramsJson);
  const price = model ? totalPrice(model, data, Number(data.n)) : 0;
  return { options, option, fields, price };
}

const mixed = storedRecords(1000, 200);
const allFollowed = storedRecords(1000, 1000);
const baselineMs = parseMs(mixed, 15);
report.figure("initGenerationTasks, 1,000 records (200 running)", await initMs(mixed, 9), "ms", 300, "JSON.parse", baselineMs);
report.figure("initGenerationTasks, 1,000 records all running", await initMs(allFollowed, 9), "ms", 300, "JSON.parse", parseMs(allFollowed, 15));

// 500 models, the node's among the last; baseline: one pass over the catalogue reading each code.
const catalogue = catalogueOf(modelCatalogue(500));
const nodeData = { model: "image-model-480", resolution: "4K", aspect_ratio: "16:9", n: "2", prompt: "a red fox" };
const choiceMs = timeMedian(20, () => chooseForNode(catalogue, nodeData));
const codePassMs = timeMedian(20, () => catalogue?.all.filter((model) => modelCode(model) === nodeData.model));
report.figure("a node's options, model, fields, price (500)", choiceMs, "ms", 16, "catalogue pass", codePassMs);

report.print("generation figures (median)");

describe("generation", () => {
  bench("a node's model choice over 500 models", () => {
    chooseForNode(catalogue, nodeData);
  });
});
