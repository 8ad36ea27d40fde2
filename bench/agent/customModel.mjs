// A trivial custom model against a loopback service in the real application, beside the bare HTTP
// probe to the same service measured in the same run. Needs an X display (bench/agent_bench.sh
// provides one; part "customModel").
//  - bare probe: from the page's call of httpProbe to its answer (the page's clock).
//  - custom model: from the page's call of runCustomModelCode to its result: a fresh sandbox worker
//    (a warm spare), the code evaluated, placeholders filled, the same request sent through the
//    probe, the answer parsed and given to the code's extractor.
// Rounds alternate the two, so that a change in the machine's load meets both alike, and lie
// 250 ms apart, as runs of a model do (a task polls at most once a second): the spare worker a run
// leaves has started by the next one. Then runs back to back, as several tasks polled at once or
// the editor's test buttons make them: each waits for its worker to start (the engine instantiated
// and warmed up), not only for the code. Prints figures only; asserts nothing.
import http from "node:http";
import os from "node:os";
import { launch, scratch } from "../../tests/e2e/support/app.mjs";
import { median, ms, removeFolder } from "../shell/support.mjs";

const RUNS = 50;
const BACK_TO_BACK = 20;
const WARM_UP = 5;
const TARGET_MS = 50;
const ROUND_GAP_MS = 250;

const CODE = `({
  request: {
    url: "{{baseUrl}}/v1/responses",
    method: "POST",
    headers: { "Content-Type": "application/json", Authorization: "Bearer {{apiKey}}" },
    body: { model: "bench", prompt: "{{prompt}}", n: vars.n },
  },
  extractor: (res) => ({ taskId: res.data.task_id }),
})`;

function startService() {
  const server = http.createServer((request, response) => {
    request.resume();
    request.on("end", () => {
      response.writeHead(200, { "Content-Type": "application/json" });
      response.end(JSON.stringify({ data: { task_id: "t-1" } }));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Page side: one timed call of each kind, answering the milliseconds it took.
const TIMED_ROUND = `const [base, done] = arguments;
  const page = window.__PARVEL_AUTOMATION__;
  const timed = async (call) => { const at = performance.now(); await call(); return performance.now() - at; };
  (async () => {
    const runtime = await page.customModelRuntime();
    const vars = [{ key: "baseUrl", value: base }, { key: "apiKey", value: "k" }, { key: "prompt", value: "猫" }];
    const bare = await timed(() => page.httpProbe({
      url: base + "/v1/responses",
      method: "POST",
      headers: [{ name: "Content-Type", value: "application/json" }, { name: "Authorization", value: "Bearer k" }],
      body: JSON.stringify({ model: "bench", prompt: "猫", n: 1 }),
    }));
    const model = await timed(async () => {
      const result = await runtime.runCustomModelCode(${JSON.stringify(CODE)}, vars, { n: 1 });
      if (result.extracted?.taskId !== "t-1") throw new Error("unexpected result " + JSON.stringify(result));
    });
    return { bare, model };
  })().then(done, (error) => done({ error: String(error) }));`;

// Page side: model runs one right after the other, answering the milliseconds each took.
const BACK_TO_BACK_RUNS = `const [base, count, done] = arguments;
  const page = window.__PARVEL_AUTOMATION__;
  (async () => {
    const runtime = await page.customModelRuntime();
    const vars = [{ key: "baseUrl", value: base }, { key: "apiKey", value: "k" }, { key: "prompt", value: "猫" }];
    const times = [];
    for (let i = 0; i < count; i++) {
      const at = performance.now();
      await runtime.runCustomModelCode(${JSON.stringify(CODE)}, vars, { n: 1 });
      times.push(performance.now() - at);
    }
    return times;
  })().then(done, (error) => done({ error: String(error) }));`;

const p95 = (values) => [...values].sort((a, b) => a - b)[Math.ceil(values.length * 0.95) - 1];

export async function measureCustomModel() {
  console.log(`machine: ${os.availableParallelism()} cores, load average ${os.loadavg().map((l) => l.toFixed(1)).join(" ")} at the start`);
  const service = await startService();
  const base = `http://127.0.0.1:${service.address().port}`;
  const dirs = scratch();
  const app = await launch(dirs);
  try {
    const { driver } = app;
    await driver.wait(() => driver.executeScript("return !!window.__PARVEL_AUTOMATION__"), 30000);
    const rounds = [];
    for (let i = 0; i < WARM_UP + RUNS; i++) {
      const round = await driver.executeAsyncScript(TIMED_ROUND, base);
      if (round.error) throw new Error(round.error);
      rounds.push(round);
      await new Promise((resolve) => setTimeout(resolve, ROUND_GAP_MS));
    }
    const backToBack = await driver.executeAsyncScript(BACK_TO_BACK_RUNS, base, BACK_TO_BACK);
    if (backToBack.error) throw new Error(backToBack.error);
    const [first] = rounds;
    const counted = rounds.slice(WARM_UP);
    const bare = counted.map((r) => r.bare);
    const model = counted.map((r) => r.model);
    const over = p95(model) - p95(bare);
    console.log("-- a trivial custom model against a loopback service: call to result, beside the bare HTTP probe (page clock)");
    console.log(`first round (runtime's code loaded, first worker): model ${ms(first.model)}, bare probe ${ms(first.bare)}`);
    console.log(`${RUNS} runs after ${WARM_UP} warm-up rounds, ${ROUND_GAP_MS} ms apart: bare probe median ${ms(median(bare))}, p95 ${ms(p95(bare))}`);
    console.log(`${" ".repeat(52)}custom model median ${ms(median(model))}, p95 ${ms(p95(model))}`);
    console.log(`custom model over the bare probe: median x${(median(model) / median(bare)).toFixed(1)}, p95 ${ms(over)}; target under ${TARGET_MS} ms: ${over < TARGET_MS ? "met" : "MISSED"}`);
    console.log(`${BACK_TO_BACK} custom model runs back to back: median ${ms(median(backToBack))} (x${(median(backToBack) / median(bare)).toFixed(1)} the bare probe), p95 ${ms(p95(backToBack))}`);
  } finally {
    await app.stop();
    removeFolder(dirs.root);
    service.close();
  }
}

