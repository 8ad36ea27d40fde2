// The user's own models: their code runs in the sandbox worker's engine under the worker's own
// policy, is ended at its time and memory limits while the window keeps answering, and a stored
// task of a looping model fails with the limit's message instead of freezing the start.
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { after, before } from "node:test";
import { appTest, eventually, screenshotWhenPainted, splashGone, unusedAddress } from "./support/app.mjs";
import { appProcesses, residentOf } from "./support/web_processes.mjs";
import { pageStarted } from "./support/windows.mjs";

const SANDBOX_POLICY = "default-src 'none'; script-src 'wasm-unsafe-eval'";
const EVALUATE_TIMEOUT = "代码运行超时（5 秒），已终止";
const EXTRACT_TIMEOUT = "提取器运行超时（30 秒），已终止";
const OVER_MEMORY = "模型代码占用内存超过上限（256 MB），已终止";

// A model service on loopback that records every request it gets.
let service;
let serviceBase;
const received = [];

// An image answer of 2.1 MB: a picture inline as a data address, past what the application reads.
const LARGE_ANSWER = JSON.stringify({ status: "succeeded", images: [`data:image/png;base64,${"A".repeat(2.1 * 1024 * 1024)}`] });
const CUT_ANNOUNCED = 50 * 1024;
const CUT_SENT = 20 * 1024;

/** Answers the paths of services whose answer is too large or cut off; false for any other path. */
function hostileAnswer(request, response) {
  if (request.url.endsWith("/large")) {
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(LARGE_ANSWER);
    return true;
  }
  if (request.url.endsWith("/cut")) {
    // Announces 50 KB and closes the connection after 20 KB of it.
    response.writeHead(200, { "Content-Type": "application/json", "Content-Length": CUT_ANNOUNCED });
    response.write(`{"status":"succeeded","images":["data:image/png;base64,${"A".repeat(CUT_SENT)}`, () => response.destroy());
    return true;
  }
  return false;
}

before(async () => {
  service = http.createServer((request, response) => {
    received.push(request.url);
    if (hostileAnswer(request, response)) return;
    response.writeHead(200, { "Content-Type": "application/json" });
    response.end(JSON.stringify({ data: { task_id: "t-1" } }));
  });
  await new Promise((resolve) => service.listen(0, "127.0.0.1", resolve));
  serviceBase = `http://127.0.0.1:${service.address().port}`;
});

after(() => service.close());

/** Runs model code through the page's runtime; answers {result} or {error: {name, message}}. */
function runModelCode(driver, code, vars, extra = {}, limits = {}) {
  return driver.executeAsyncScript(
    `const [code, vars, extra, limits, done] = arguments;
     window.__PARVEL_AUTOMATION__.customModelRuntime()
       .then((runtime) => runtime.runCustomModelCode(code, vars, extra, limits))
       .then((result) => done({ result }), (error) => done({ error: { name: error?.name, message: error?.message ?? String(error) } }));`,
    code,
    vars,
    extra,
    limits,
  );
}

/** One round trip through the page that needs two drawn frames: a frozen page never answers. */
const pageAnswers = (driver) =>
  driver.executeAsyncScript("const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");

// What of the page's and the worker's world the code finds, and whether eval still works for it.
const LOOKING_EXTRACTOR = `async (res) => {
  const names = ["fetch", "XMLHttpRequest", "WebSocket", "importScripts", "postMessage", "self", "setTimeout", "setInterval", "__PARVEL__", "webkit", "document"];
  return { found: names.filter((name) => typeof globalThis[name] !== "undefined"), evaluated: eval("1 + 1"), task: res.data.task_id };
}`;

appTest("model code finds nothing of the page or the worker; only the request it describes goes out, sent by the page", async ({ driver }) => {
  await pageStarted(driver);
  received.length = 0;
  const code = `(typeof fetch === "function" && fetch(vars.base + "/leak-evaluate"), {
    request: { url: "{{base}}/described", method: "post", body: { n: vars.n } },
    extractor: ${LOOKING_EXTRACTOR},
  })`;
  const { result, error } = await runModelCode(driver, code, [{ key: "base", value: serviceBase }], { n: 1 });
  assert.equal(error, undefined, JSON.stringify(error));
  assert.equal(result.status, 200);
  assert.deepEqual(result.extracted, { found: [], evaluated: 2, task: "t-1" });
  assert.deepEqual(received, ["/described"]);

  // The policy comes with the sandbox script alone.
  const policies = await driver.executeAsyncScript(
    `const done = arguments[0];
     Promise.all(["/model-sandbox.js", "/"].map((address) => fetch(address).then((r) => r.headers.get("Content-Security-Policy"))))
       .then(done, (error) => done(String(error)));`,
  );
  assert.deepEqual(policies, [SANDBOX_POLICY, null]);
});

appTest("looping model code is ended at its limit while the window keeps answering", async ({ driver }) => {
  await pageStarted(driver);
  const cases = [
    ["(() => { while (true) {} })()", {}, EVALUATE_TIMEOUT],
    [`({ request: { url: "{{base}}/loop" }, extractor: () => { while (true) {} } })`, { extractMs: 2000 }, EXTRACT_TIMEOUT],
  ];
  for (const [code, limits, message] of cases) {
    await driver.executeScript(
      `const [code, vars, limits] = arguments;
       window.__loopRun = null;
       window.__PARVEL_AUTOMATION__.customModelRuntime()
         .then((runtime) => runtime.runCustomModelCode(code, vars, {}, limits))
         .then(() => (window.__loopRun = "finished"), (error) => (window.__loopRun = error.name + ": " + error.message));`,
      code,
      [{ key: "base", value: serviceBase }],
      limits,
    );
    let answersWhileLooping = 0;
    for (;;) {
      const ended = await driver.executeScript("return window.__loopRun");
      if (ended) {
        assert.equal(ended, `CustomModelError: ${message}`);
        break;
      }
      assert.equal(await pageAnswers(driver), true);
      answersWhileLooping++;
    }
    assert.ok(answersWhileLooping > 0, "the window answered while the code looped");
  }
});

appTest("model code that keeps allocating is ended at its memory bound while the window answers and its web process stays small", async (app) => {
  const { driver } = app;
  await pageStarted(driver);
  const [web] = appProcesses(app.pid()).webs;
  const before = residentOf(web);
  // 16 MB a step, each byte written.
  const grow = "hog.push(new Uint8Array(1 << 24).fill(hog.length))";
  const cases = [
    // Its request answered at once, then growing step by step in its extractor's awaited work.
    [`({ request: { url: "{{base}}/hog" }, extractor: async () => { const hog = []; for (;;) { ${grow}; await null; } } })`, OVER_MEMORY],
    // Given the time to reach its bound on a busy machine: the engine allocates a few hundred MB a second.
    [`(() => { const hog = []; for (;;) ${grow}; })()`, OVER_MEMORY, { evaluateMs: 60_000 }],
    // No timer to keep growing between the exchanges.
    [`(setInterval(() => {}, 10), { request: { url: "{{base}}/timer" } })`, /^模型代码没有定时器（setInterval 不可用）/],
  ];
  for (const [code, message, limits = {}] of cases) {
    await driver.executeScript(
      `const [code, vars, limits] = arguments;
       window.__memoryRun = null;
       window.__PARVEL_AUTOMATION__.customModelRuntime()
         .then((runtime) => runtime.runCustomModelCode(code, vars, {}, limits))
         .then(() => (window.__memoryRun = { finished: true }), (error) => (window.__memoryRun = { name: error.name, message: error.message }));`,
      code,
      [{ key: "base", value: serviceBase }],
      limits,
    );
    const ended = await eventually(async () => {
      assert.equal(await pageAnswers(driver), true);
      return driver.executeScript("return window.__memoryRun");
    }, "the run to end");
    assert.equal(ended.name, "CustomModelError", `${code}: ${JSON.stringify(ended)}`);
    if (typeof message === "string") assert.equal(ended.message, message, code);
    else assert.match(ended.message, message, code);
  }
  // The highest the web process ever stood, against where it stood before: within the stated 1 GB.
  const { peak } = residentOf(web);
  assert.ok(peak - before.rss < 1024, `the web process grew from ${before.rss} MiB to a peak of ${peak} MiB`);
  assert.equal(await pageAnswers(driver), true);
  // The engine the runs share as compiled code still serves the next run.
  const next = await runModelCode(driver, `({ request: { url: "{{base}}/after-memory" }, extractor: (res) => res.data.task_id })`, [{ key: "base", value: serviceBase }]);
  assert.deepEqual(next, { result: { status: 200, ok: true, extracted: "t-1", raw: JSON.stringify({ data: { task_id: "t-1" } }) } });
});

appTest("a request its placeholders would fill beyond the bound is refused while filling, and nothing is sent", async ({ driver }) => {
  await pageStarted(driver);
  received.length = 0;
  // A small description: 64 placeholders of a 1 MiB variable would make a body of 64 MiB.
  const code = `({ request: { url: "{{base}}/filled", method: "POST", body: "${"{{d}}".repeat(64)}" } })`;
  const vars = [
    { key: "base", value: serviceBase },
    { key: "d", value: "x".repeat(1024 * 1024) },
  ];
  const { result, error } = await runModelCode(driver, code, vars);
  assert.equal(result, undefined);
  assert.deepEqual(error, { name: "CustomModelError", message: "请求过大（超过 16 MB），未发送" });
  assert.equal(await pageAnswers(driver), true);
  // A later run reaches the service: had the refused one been sent, it would have come first.
  const later = await runModelCode(driver, `({ request: { url: "{{base}}/after" } })`, vars.slice(0, 1));
  assert.equal(later.result?.status, 200, JSON.stringify(later.error));
  assert.deepEqual(received, ["/after"]);
});

const WF = "wf-1700000000000";
const LOOPING_MODEL = {
  id: "cm-loop",
  name: "死循环模型",
  type: "IMAGE",
  enabled: true,
  vars: [{ key: "baseUrl", value: await unusedAddress() }],
  paramsJson: "[]",
  pollIntervalSec: 1,
  createTaskCode: `({ request: { url: "{{baseUrl}}/create" } })`,
  getResultCode: "(() => { while (true) {} })()",
};

/** A workflow with one image node per model, each with a running task of its model, stored before the start. */
function seedRunningTasks(dirs, models) {
  const folder = path.join(dirs.dataFolder, "canvases", WF);
  fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
  const nodes = models.map((model, index) => ({ id: model.id, type: "image", position: { x: index * 640, y: 0 }, data: { label: model.name } }));
  fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data: { nodes, edges: [] } }));
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index: [{ id: WF, name: "工作流", createdAt: 1, updatedAt: 1 }] }));
  const now = Date.now();
  const tasks = models.map((model) => ({
    clientTaskId: `c-${model.id}`,
    workflowId: WF,
    nodeId: model.id,
    kind: "image",
    model: model.id,
    source: "custom",
    params: { prompt: "猫" },
    phase: "running",
    serverTaskId: "t-1",
    createdAt: now,
    updatedAt: now,
    poll: { nextAt: 0, attempts: 0 },
    applied: false,
    ownerWindow: "main",
  }));
  const store = { "last-workflow": WF, "last-view": "canvas", settings: { customModels: models, canvas: { showAgentPanel: false } }, "generation-tasks": tasks };
  fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), JSON.stringify(store));
}

/** The generation tasks as stored now; none while the file is being written. */
function storedTasks(dirs) {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-store.json"), "utf8"))["generation-tasks"] ?? [];
  } catch {
    return [];
  }
}

appTest(
  "a stored task of a looping model fails with the limit's message, and the start completes meanwhile",
  async ({ driver, dirs }) => {
    await pageStarted(driver);
    await splashGone(driver);
    const storedTask = () => storedTasks(dirs).find((task) => task.model === LOOPING_MODEL.id);
    const failed = await eventually(async () => {
      assert.equal(await pageAnswers(driver), true);
      const task = storedTask();
      return task?.phase === "failed" && task;
    }, "the looping task to fail");
    assert.equal(failed.error, EVALUATE_TIMEOUT);
  },
  { prepare: (dirs) => seedRunningTasks(dirs, [LOOPING_MODEL]) },
);

const TOO_LARGE = "模型服务返回的内容超过 2 MB 上限，未能完整读取（HTTP 200）：请让服务返回结果地址，而不是文件内容本身";
const CUT_OFF = /^模型服务返回的内容未传完，连接已中断（HTTP 200）：.+/;
const assertMessage = (actual, expected, what) =>
  typeof expected === "string" ? assert.equal(actual, expected, what) : assert.match(actual, expected, what);

/** Made once the service listens: the models call it. */
const hostileModels = () => [
  ["cm-large", "返回过大的模型", "large", TOO_LARGE],
  ["cm-cut", "连接中断的模型", "cut", CUT_OFF],
].map(([id, name, path, message]) => ({
  model: {
    id,
    name,
    type: "IMAGE",
    enabled: true,
    vars: [{ key: "baseUrl", value: serviceBase }],
    paramsJson: "[]",
    pollIntervalSec: 1,
    createTaskCode: `({ request: { url: "{{baseUrl}}/create/${path}" }, extractor: (res) => res.images?.[0] ?? res })`,
    getResultCode: `({ request: { url: "{{baseUrl}}/query/${path}" } })`,
  },
  message,
}));

appTest(
  "a service answer past 2 MB, or cut off midway, fails the model's create and its running task at once with the cause",
  async ({ driver, dirs }) => {
    await pageStarted(driver);
    await splashGone(driver);
    const models = hostileModels();
    // The running tasks' queries: failed at their first answer, not left pending.
    const failed = await eventually(() => {
      const tasks = storedTasks(dirs).filter((task) => task.phase === "failed");
      return tasks.length === models.length && tasks;
    }, "both tasks to fail");
    for (const { model, message } of models) {
      const task = failed.find((candidate) => candidate.model === model.id);
      assertMessage(task.error, message, model.id);
    }
    assert.equal(received.filter((url) => url.startsWith("/query/")).length, models.length);
    await screenshotWhenPainted(driver, "custom-model-answer-cut");

    // Creating a task: the same answers fail the create step, never a result taken from a part.
    for (const { model, message } of models) {
      const outcome = await driver.executeAsyncScript(
        `const [model, done] = arguments;
         window.__PARVEL_AUTOMATION__.customModelRuntime()
           .then((runtime) => runtime.createCustomTask(model, {}))
           .then((result) => done({ result }), (error) => done({ error: { name: error?.name, message: error?.message ?? String(error) } }));`,
        model,
      );
      assert.equal(outcome.error?.name, "CustomModelError", JSON.stringify(outcome));
      assertMessage(outcome.error.message, message, model.id);
    }
  },
  { prepare: (dirs) => seedRunningTasks(dirs, hostileModels().map(({ model }) => model)) },
);
