// Bridge round trip of a small command from the page, through the UI's bridge client, against
// same-origin fetches of a static app:// asset in the same page and run; beside them the same
// call as a request and the page's own share. performance.now() has a
// 1 ms resolution in WebKitGTK, so calls are timed in groups and a call's time is its group's
// time divided by the group size; the p50 is taken over the groups of all rounds.
import { BENCH_WORKFLOW, median, ms, printRatio, withApp } from "./support.mjs";

const ROUNDS = 7;
const CALLS_PER_ROUND = 1000;
const GROUP = 50;
const TARGET_MS = 1;

// Runs in the page: for each round, the kinds in turn (the order rotates between rounds), each
// as CALLS_PER_ROUND sequential calls; answers the per-call time of every group per kind.
const PAGE_SCRIPT = `
  const [rounds, callsPerRound, group, workflowId, done] = arguments;
  const { invoke } = window.__benchBridge;
  const kinds = {
    greet: () => invoke("greet", { name: "Ann" }),
    workflow_exists: () => invoke("workflow_exists", { workflowId }),
    asset: () => fetch("app://localhost/index.html").then((r) => r.text()),
    // The same call as a request (the path byte bodies take), for where the time goes.
    greet_request: () => window.__PARVEL__.send("greet", "application/json", '{"name":"Ann"}').then((r) => r.text()),
    // To the relay and back without reaching the shell (it refuses arguments that are not text).
    relay_only: () => new Promise((resolve) => {
      document.addEventListener("parvel:answer", resolve, { once: true });
      document.dispatchEvent(new MessageEvent("parvel:call", { data: 0, lastEventId: "0 greet" }));
    }),
  };
  (async () => {
    const perCall = Object.fromEntries(Object.keys(kinds).map((k) => [k, []]));
    const names = Object.keys(kinds);
    for (const name of names) for (let i = 0; i < 100; i++) await kinds[name]();  // warm up
    for (let round = 0; round < rounds; round++) {
      const order = names.map((_, i) => names[(i + round) % names.length]);
      for (const name of order) {
        const call = kinds[name];
        for (let g = 0; g < callsPerRound / group; g++) {
          const start = performance.now();
          for (let i = 0; i < group; i++) await call();
          perCall[name].push((performance.now() - start) / group);
        }
      }
    }
    done({ perCall });
  })().catch((e) => done({ error: String(e) }));`;

export async function run() {
  console.log(`-- bridge round trip: ${ROUNDS} rounds of ${CALLS_PER_ROUND} sequential calls, timed in groups of ${GROUP}`);
  const result = await withApp(({ driver }) => driver.executeAsyncScript(PAGE_SCRIPT, ROUNDS, CALLS_PER_ROUND, GROUP, BENCH_WORKFLOW));
  if (result.error) throw new Error(`the page's calls failed: ${result.error}`);
  const p50 = Object.fromEntries(Object.entries(result.perCall).map(([name, times]) => [name, median(times)]));
  console.log(`baseline, fetch of app://localhost/index.html: p50 ${ms(p50.asset)} per call`);
  for (const command of ["greet", "workflow_exists"]) {
    console.log(`${command}: p50 ${ms(p50[command])} per call (target under ${TARGET_MS} ms: ${p50[command] < TARGET_MS ? "met" : "MISSED"})`);
    printRatio(`${command} / asset fetch`, p50[command], p50.asset);
  }
  console.log(`stages: greet as a request ${ms(p50.greet_request)} (${(p50.greet_request / p50.asset).toFixed(3)}x the asset fetch); ` +
    `to the relay and back, no message sent ${ms(p50.relay_only)}; the message handler's round trip and the shell ${ms(p50.greet - p50.relay_only)}`);
}
