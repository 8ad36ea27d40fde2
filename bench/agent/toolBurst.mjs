// 100 create_canvas_node calls sent in one burst by the agent end to the real application, on a
// 1,000-node canvas beside a 1-node one in the same run: the time from the first call leaving the
// agent end to the last answer arriving there, and the undo entries the calls left.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { eventually, freePort, launch, scratch } from "../../tests/e2e/support/app.mjs";
import { installFakeAgent } from "../../tests/e2e/support/agent.mjs";
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { openFromCard } from "../canvas/driving.mjs";
import { bigCanvas } from "../canvas/workflows.mjs";
import { ms, removeFolder } from "../shell/support.mjs";
import { startBenchAgent } from "./benchAgent.mjs";

const CALLS = 100;
const TARGET_MS = 200;
const HISTORY_LIMIT = 100;
const ROUNDS = 3;

const SMALL = {
  id: "wf-1700000000001",
  name: "一个节点",
  nodes: [{ id: "src-0", type: "text", position: { x: 0, y: 0 }, data: { label: "源", kind: "text", content: "起点" } }],
  edges: [],
};
const BIG = { id: "wf-1700000001000", name: "一千个节点", ...bigCanvas(1000) };

/** Every other call, the last included, names a source (a node and an edge: two entries); the rest stand alone (one). */
function calls(sources, round) {
  return Array.from({ length: CALLS }, (_, i) => [
    "create_canvas_node",
    {
      node_type: i % 3 === 0 ? "image" : "text",
      label: `第 ${round}-${i} 个`,
      content: "由智能体创建",
      metadata: (CALLS - 1 - i) % 2 === 0 ? { source_node_id: sources[i % sources.length] } : {},
    },
  ]);
}

const COUNTS = `const s = window.__PARVEL_AUTOMATION__.canvasStore.getState();
  return { nodes: s.nodes.length, edges: s.edges.length, past: s.pastStates.length };`;

/** The undo entries after the burst, and whether undoing the last call takes its edge, then its node. */
async function checkHistory(driver, before) {
  const after = await driver.executeScript(COUNTS);
  const linked = Math.ceil(CALLS / 2);
  const expected = Math.min(HISTORY_LIMIT, before.past + CALLS + linked);
  const [[n0, e0], [n1, e1], [n2, e2]] = await driver.executeScript(`
    const store = window.__PARVEL_AUTOMATION__.canvasStore;
    const count = () => [store.getState().nodes.length, store.getState().edges.length];
    const seen = [count()];
    store.getState().undo(); seen.push(count());
    store.getState().undo(); seen.push(count());
    store.getState().redo(2);
    return seen;`);
  const edgeThenNode = n1 === n0 && e1 === e0 - 1 && n2 === n1 - 1 && e2 === e1;
  return (
    `nodes +${after.nodes - before.nodes}, edges +${after.edges - before.edges} (${linked} expected), ` +
    `undo entries ${after.past} (${expected} expected: one per node and one per edge, at most ${HISTORY_LIMIT}); ` +
    `undoing the last call ${edgeThenNode ? "took its edge, then its node" : "did NOT take its edge, then its node"}`
  );
}

async function burstOn(driver, agent, sources, round) {
  const before = await driver.executeScript(COUNTS);
  const list = calls(sources, round);
  const { ms: elapsed, answers } = await agent.burst(list);
  const failed = answers.filter((answer) => answer.type !== "tool_completed");
  return { elapsed, failed: failed.length, history: await checkHistory(driver, before) };
}

function rejectAfter(limitMs, message) {
  return new Promise((_, reject) => setTimeout(() => reject(new Error(message)), limitMs).unref());
}

function seedKeyAndAgent(dirs) {
  installFakeAgent(dirs);
  const storeFile = path.join(dirs.dataFolder, "parvel2-store.json");
  const store = JSON.parse(fs.readFileSync(storeFile, "utf8"));
  fs.writeFileSync(storeFile, JSON.stringify({ ...store, settings: { ai: { apiKey: "sk-bench" } } }));
}

export async function measureToolBurst() {
  const dirs = scratch();
  dirs.agentPort = await freePort();
  seedWorkflows(dirs, [SMALL, BIG]);
  seedKeyAndAgent(dirs);
  const agent = await startBenchAgent(dirs.agentPort);
  // The bench holds the agent port itself: a start of the installed stand-in finds it taken and gives up.
  const app = await launch(dirs, { FAKE_AGENT_SHUTDOWN: "ignore" });
  try {
    const { driver } = app;
    await driver.manage().setTimeouts({ script: 5 * 60 * 1000 });
    const shown = `const view = document.querySelector('.canvas-view'); return !!view && view.dataset.ready === "true" && !document.getElementById("splash");`;
    await eventually(() => driver.executeScript(shown), "the first canvas ready", 60000);
    const session = await Promise.race([agent.pageConnected, rejectAfter(60000, "the page never connected to the agent end")]);
    console.log(`-- agent tools: ${CALLS} create_canvas_node calls in one burst (load average at start: ${os.loadavg().map((l) => l.toFixed(1)).join(", ")} on ${os.cpus().length} cores)`);
    console.log("   start: the first call handed to the agent end's socket; end: the last answer received there.");
    console.log(`   Every other call names a source node (placed beside it, linked); ${ROUNDS} rounds per canvas after one`);
    console.log(`   uncounted warm-up burst, page session ${session}.`);
    const report = (label, rounds, target) => {
      const sorted = [...rounds].sort((a, b) => a.elapsed - b.elapsed);
      const median = sorted[sorted.length >> 1];
      const verdict = target ? ` (target last answer within ${target} ms: ${sorted.at(-1).elapsed <= target ? "met" : "MISSED"})` : "";
      console.log(`${label}: median ${ms(median.elapsed)}, worst ${ms(sorted.at(-1).elapsed)} (${rounds.map((r) => ms(r.elapsed)).join(", ")})${verdict}`);
      for (const round of rounds) console.log(`   ${round.failed ? `${round.failed} calls FAILED; ` : ""}${round.history}`);
    };

    // One burst first that is not counted: the page's code is compiled on its first calls.
    await burstOn(driver, agent, ["src-0"], "warm-up");
    const small = [];
    for (let round = 0; round < ROUNDS; round++) small.push(await burstOn(driver, agent, ["src-0"], round));
    report(`baseline, ${SMALL.nodes.length}-node canvas`, small);

    await openFromCard(driver, BIG);
    const sources = BIG.nodes.filter((node) => node.type !== "group" && !node.parentId).map((node) => node.id);
    const big = [];
    for (let round = 0; round < ROUNDS; round++) big.push(await burstOn(driver, agent, sources, round));
    report(`${BIG.nodes.length}-node canvas`, big, TARGET_MS);
  } finally {
    await app.stop();
    await agent.close();
    removeFolder(dirs.root);
  }
}
