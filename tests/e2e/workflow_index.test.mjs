import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { appTest, eventually } from "./support/app.mjs";
import { openWorkflowWindowPage, switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const ROUNDS = 50;
const ROUND_INTERVAL_MS = 250;

const storedIndex = (dirs) => {
  try {
    return JSON.parse(fs.readFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), "utf8")).index;
  } catch {
    return undefined; // not written yet
  }
};

/**
 * Plans every round in the current window: at the same moments in both windows, rename the shown
 * workflow and add one workflow, then write the index at once.
 */
function planRounds(driver, { prefix, firstId, startAt }) {
  return driver.executeScript(
    `const [workflowId, prefix, firstId, startAt, rounds, interval] = arguments;
     const page = window.__PARVEL_AUTOMATION__;
     const progress = (window.__indexRounds = { done: 0, errors: [] });
     for (let round = 1; round <= rounds; round++) {
       setTimeout(() => {
         const renamed = page.getWorkflowIndex().map((e) => (e.id === workflowId ? { ...e, name: prefix + " " + round } : e));
         const added = { id: "wf-" + (firstId + round), name: prefix + " 新建 " + round, createdAt: Date.now(), updatedAt: Date.now() };
         page.setWorkflowIndex([...renamed, added]);
         page.flushStores().then(
           () => progress.done++,
           (error) => { progress.errors.push(String(error)); progress.done++; },
         );
       }, startAt + round * interval - Date.now());
     }`,
    WF,
    prefix,
    firstId,
    startAt,
    ROUNDS,
    ROUND_INTERVAL_MS,
  );
}

const windows = [
  { label: "main", prefix: "主窗口", firstId: 1800000000000 },
  { label: `wf-${WF}`, prefix: "工作流窗口", firstId: 1900000000000 },
];

appTest(
  "two windows renaming one workflow and adding one each at the same moment, fifty times, leave every entry and the last name in parvel2-workflows.json",
  async ({ driver, dirs }) => {
    await openWorkflowWindowPage(driver, WF);

    // The window showing the workflow also saves its canvas, which writes the same index entry.
    const startAt = Date.now() + 2000;
    for (const { label, prefix, firstId } of windows) {
      await switchToLabel(driver, label);
      await planRounds(driver, { prefix, firstId, startAt });
    }
    for (const { label } of windows) {
      await switchToLabel(driver, label);
      const progress = await eventually(async () => {
        const state = await driver.executeScript("return window.__indexRounds");
        return state.done === ROUNDS && state;
      }, `the rounds of ${label}`, 2000 + ROUNDS * ROUND_INTERVAL_MS + 30000);
      assert.deepEqual(progress.errors, [], `${label}: writes failed`);
    }

    const index = storedIndex(dirs);
    const expectedIds = [WF];
    for (const { firstId } of windows) for (let round = 1; round <= ROUNDS; round++) expectedIds.push(`wf-${firstId + round}`);
    assert.deepEqual(index.map((e) => e.id).sort(), expectedIds.sort());
    for (const { prefix, firstId } of windows) {
      for (let round = 1; round <= ROUNDS; round++) {
        assert.equal(index.find((e) => e.id === `wf-${firstId + round}`).name, `${prefix} 新建 ${round}`);
      }
    }
    const lastNames = windows.map(({ prefix }) => `${prefix} ${ROUNDS}`);
    assert.ok(lastNames.includes(index.find((e) => e.id === WF).name), `the last name, not ${index.find((e) => e.id === WF).name}`);
  },
  {
    prepare(dirs) {
      const folder = path.join(dirs.dataFolder, "canvases", WF);
      fs.mkdirSync(folder, { recursive: true, mode: 0o700 });
      const data = { nodes: [{ id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "文本" } }], edges: [] };
      fs.writeFileSync(path.join(folder, "canvas.json"), JSON.stringify({ data }));
      const index = [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }];
      fs.writeFileSync(path.join(dirs.dataFolder, "parvel2-workflows.json"), JSON.stringify({ index }));
    },
  },
);
