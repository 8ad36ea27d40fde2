// Generating media from the canvas against the backend stand-in, in the real application: tasks
// followed over the push socket and by polling, their results stored in the workflow, refunds and
// the wallet, and tasks that outlive the application. Each test has a stand-in of its own.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { appTest, eventually, launch } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { readCanvasFile, writeManifests } from "./support/canvas_media.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { addToStore, createStandInTask, runningRecord, storedTask, userToken } from "./support/generation.mjs";
import { nodeDataWhen, toastShown } from "./support/media_nodes.mjs";

const WF = "wf-1700000000100";
const IMAGE_NODE = "img-1";
// A page whose nodes are generating may take a while to settle on a machine busy with other tests.
const OPENING_LIMIT_MS = 60000;
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const imageNode = (id, x = 0, data = {}) => ({ id, type: "image", position: { x, y: 0 }, data: { label: "", kind: "image", ...data } });

/**
 * A stand-in for the test with a user logged in (its token in the application's store), the
 * balance, extra `models` in its catalogue, and, for each entry of `tasks` ({key, nodeId, params,
 * outcome}), a task made there that the application follows from its store. The workflow
 * (`workflow(dirs)` answers {nodes, edges, manifests}) is opened on the canvas. `dirs.seeded` holds
 * the token and the stand-in's task ids by key.
 */
function withGeneration({ workflow = () => ({ nodes: [imageNode(IMAGE_NODE)] }), tasks = [], balance = 100, models = [] } = {}) {
  return withOwnBackend({
    async prepare(dirs) {
      const { backend } = dirs;
      await backend.control("balance", "PUT", { balance });
      if (models.length) {
        const offered = await (await fetch(`${backend.base}/api/models`)).json();
        await backend.control("models", "PUT", [...offered, ...models]);
      }
      const token = await userToken(backend);
      const taskIds = {};
      const records = [];
      for (const { key, nodeId = IMAGE_NODE, outcome, params } of tasks) {
        await backend.control("outcome", "PUT", outcome);
        taskIds[key] = await createStandInTask(backend, token, key, { params });
        records.push(runningRecord({ clientTaskId: key, workflowId: WF, nodeId, serverTaskId: taskIds[key] }));
      }
      await backend.control("outcome", "PUT", {});
      const { nodes, edges = [], manifests } = workflow(dirs);
      seedWorkflows(dirs, [{ id: WF, name: "生成", nodes, edges }]);
      if (manifests) writeManifests(dirs, WF, manifests);
      addToStore(dirs, { "auth-token": token, "generation-tasks": records });
      dirs.seeded = { token, taskIds };
    },
  });
}

/** Waits for the canvas to show the seeded task's node as generating. */
async function seededTaskShown(driver) {
  await canvasReady(driver, WF, OPENING_LIMIT_MS);
  await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating === true, "the node generating");
}

/** The stand-in ends the task it kept running, with the outcome's changes. */
const finishTask = (backend, taskId, outcome = {}) => backend.control(`tasks/${taskId}`, "PUT", { never: false, progress: [], ...outcome });

/** The stand-in's task with the id once the check passes. */
const standInTaskWhen = (backend, id, check, what) =>
  eventually(async () => (await backend.control("tasks")).find((task) => task.id === id && check(task)), what);

const FOLDERS = { image: "images", video: "videos" };

/**
 * Waits until the node's stored results (main one first) are files of the kind in the workflow's
 * folder (pictures PNG), its manifest and canvas.json.
 */
async function resultsLanded(dirs, nodeId, refs, kind = "image") {
  for (const ref of refs) {
    const file = path.join(dirs.dataFolder, "canvases", WF, FOLDERS[kind], `${ref.md5}.${ref.ext}`);
    const head = fs.readFileSync(file).subarray(0, 8);
    if (kind === "image") assert.deepEqual({ ext: ref.ext, head }, { ext: "png", head: PNG_SIGNATURE });
  }
  const md5s = refs.map((ref) => ref.md5);
  const saved = await eventually(() => {
    const canvas = readCanvasFile(dirs, WF);
    const data = canvas?.data?.nodes?.find((candidate) => candidate.id === nodeId)?.data;
    const stored = data?.images?.map((image) => image.md5) ?? [data?.[kind]?.md5];
    return data?.[kind]?.md5 === md5s[0] && JSON.stringify(stored) === JSON.stringify(md5s) && canvas;
  }, "the results in canvas.json");
  const manifest = new Set(saved[`${kind}-manifest`].map((entry) => entry.md5));
  assert.ok(md5s.every((md5) => manifest.has(md5)), `the results in the ${kind} manifest`);
}

const RESTART_KEY = "t-restart-1";

appTest(
  "a task running when the application quits lands its result in the node after a restart",
  async (app) => {
    const { driver, dirs } = app;
    const { backend, seeded } = dirs;
    const taskId = seeded.taskIds[RESTART_KEY];
    await seededTaskShown(driver);
    await eventually(() => storedTask(dirs, RESTART_KEY)?.progress === 30, "the task's progress stored");
    await app.stop();

    await finishTask(backend, taskId);
    await standInTaskWhen(backend, taskId, (task) => task.status === "SUCCESS", "the task done at the stand-in");
    const again = await launch(dirs, { PARVEL_TEST_BACKEND_BASE: backend.base });
    try {
      await canvasReady(again.driver, WF, OPENING_LIMIT_MS);
      const data = await nodeDataWhen(again.driver, IMAGE_NODE, (d) => d.image?.md5 && d.generating !== true, "the result in the node");
      await resultsLanded(dirs, IMAGE_NODE, [data.image]);
      await eventually(() => storedTask(dirs, RESTART_KEY)?.phase === "done", "the record done in the store");
    } finally {
      await again.stop();
    }
  },
  withGeneration({ tasks: [{ key: RESTART_KEY, outcome: { progress: [30], stepMs: 200, never: true } }] }),
);

const REFUND_KEY = "t-refund-1";

appTest(
  "a refunded task fails with the refund in its message and the wallet badge follows the balance",
  async ({ driver, dirs }) => {
    const { backend, seeded } = dirs;
    await seededTaskShown(driver);
    const badge = () => driver.executeScript("return document.querySelector('.wallet-badge')?.getAttribute('aria-label') ?? null");
    // The stand-in charged 5 of 100 for the task.
    await eventually(async () => (await badge()) === "电量 95", "the balance before the refund");

    await finishTask(backend, seeded.taskIds[REFUND_KEY], { refundAmount: 20 });
    await toastShown(driver, "生成失败，已退回 20 🔋");
    await eventually(async () => (await badge()) === "电量 115", "the balance after the refund");
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating !== true, "the node no longer generating");
    await eventually(() => storedTask(dirs, REFUND_KEY)?.phase === "failed", "the record failed in the store");
  },
  withGeneration({ tasks: [{ key: REFUND_KEY, outcome: { never: true } }] }),
);

const FOUR_KEY = "t-four-1";

appTest(
  "four images of which the third failed: three stored images and a failed cell in the expanded stack",
  async ({ driver, dirs }) => {
    const { backend, seeded } = dirs;
    await seededTaskShown(driver);
    await finishTask(backend, seeded.taskIds[FOUR_KEY]);
    const data = await nodeDataWhen(driver, IMAGE_NODE, (d) => d.images?.length === 3, "three images in the node");
    assert.deepEqual(data.imageSlots, { total: 4, failed: [2] });
    assert.deepEqual(data.image, data.images[0]);
    await resultsLanded(dirs, IMAGE_NODE, data.images);

    const node = `.react-flow__node[data-id="${IMAGE_NODE}"]`;
    const expand = await eventually(async () => (await driver.findElements(By.css(`${node} [aria-label="展开 4 张图片"]`)))[0], "the stack's expand button");
    await expand.click();
    const cells = await eventually(async () => {
      const found = await driver.findElements(By.css(".image-stack-grid__cell"));
      return found.length === 4 && found;
    }, "four cells");
    const texts = await Promise.all(cells.map((cell) => cell.getText()));
    assert.deepEqual(texts.map((text) => text.includes("生成失败")), [false, false, true, false]);
  },
  withGeneration({ tasks: [{ key: FOUR_KEY, params: { prompt: "四只猫", n: "4" }, outcome: { never: true, failedItems: [3] } }] }),
);
