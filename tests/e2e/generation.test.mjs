// Generating media from the canvas against the backend stand-in, in the real application: tasks
// followed over the push socket and by polling, their results stored in the workflow, refunds and
// the wallet, and tasks that outlive the application. Each test has a stand-in of its own.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { appTest, eventually, launch } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { readCanvasFile } from "./support/canvas_media.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { addToStore, createStandInTask, runningRecord, storedTask, userToken } from "./support/generation.mjs";
import { nodeDataWhen, toastShown } from "./support/media_nodes.mjs";

const WF = "wf-1700000000100";
const IMAGE_NODE = "img-1";
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const imageNode = (id, x = 0, data = {}) => ({ id, type: "image", position: { x, y: 0 }, data: { label: "", kind: "image", ...data } });

/**
 * A stand-in for the test with a user logged in and, for each entry of `tasks` ({key, nodeId,
 * outcome}), a task made there that the application follows from its store; one workflow of image
 * nodes opened on the canvas. `dirs.seeded` holds the token and the stand-in's task ids by key.
 */
function withRunningTasks({ nodes = [imageNode(IMAGE_NODE)], tasks = [], balance = 100 } = {}) {
  return withOwnBackend({
    async prepare(dirs) {
      const { backend } = dirs;
      await backend.control("balance", "PUT", { balance });
      const token = await userToken(backend);
      const taskIds = {};
      const records = [];
      for (const { key, nodeId = IMAGE_NODE, outcome } of tasks) {
        await backend.control("outcome", "PUT", outcome);
        taskIds[key] = await createStandInTask(backend, token, key);
        records.push(runningRecord({ clientTaskId: key, workflowId: WF, nodeId, serverTaskId: taskIds[key] }));
      }
      await backend.control("outcome", "PUT", {});
      seedWorkflows(dirs, [{ id: WF, name: "生成", nodes }]);
      addToStore(dirs, { "auth-token": token, "generation-tasks": records });
      dirs.seeded = { token, taskIds };
    },
  });
}

/** The stand-in's task with the id once the check passes. */
const standInTaskWhen = (backend, id, check, what) =>
  eventually(async () => (await backend.control("tasks")).find((task) => task.id === id && check(task)), what);

/** Waits until the stored result of the node is in the workflow's folder, its manifest and canvas.json; answers it. */
async function resultLanded(dirs, nodeId, ref) {
  const file = path.join(dirs.dataFolder, "canvases", WF, "images", `${ref.md5}.${ref.ext}`);
  assert.equal(ref.ext, "png");
  assert.deepEqual(fs.readFileSync(file).subarray(0, 8), PNG_SIGNATURE);
  const saved = await eventually(() => {
    const canvas = readCanvasFile(dirs, WF);
    const node = canvas?.data?.nodes?.find((candidate) => candidate.id === nodeId);
    return node?.data?.image?.md5 === ref.md5 && canvas;
  }, "the result in canvas.json");
  assert.ok(saved["image-manifest"].some((entry) => entry.md5 === ref.md5), "the result in the image manifest");
}

const RESTART_KEY = "t-restart-1";

appTest(
  "a task running when the application quits lands its result in the node after a restart",
  async (app) => {
    const { driver, dirs } = app;
    const { backend, seeded } = dirs;
    const taskId = seeded.taskIds[RESTART_KEY];
    await canvasReady(driver, WF);
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating === true, "the node generating");
    await eventually(() => storedTask(dirs, RESTART_KEY)?.progress === 30, "the task's progress stored");
    await app.stop();

    await backend.control(`tasks/${taskId}`, "PUT", { never: false, progress: [] });
    await standInTaskWhen(backend, taskId, (task) => task.status === "SUCCESS", "the task done at the stand-in");
    const again = await launch(dirs, { PARVEL_TEST_BACKEND_BASE: backend.base });
    try {
      await canvasReady(again.driver, WF);
      const data = await nodeDataWhen(again.driver, IMAGE_NODE, (d) => d.image?.md5 && d.generating !== true, "the result in the node");
      await resultLanded(dirs, IMAGE_NODE, data.image);
      await eventually(() => storedTask(dirs, RESTART_KEY)?.phase === "done", "the record done in the store");
    } finally {
      await again.stop();
    }
  },
  withRunningTasks({ tasks: [{ key: RESTART_KEY, outcome: { progress: [30], stepMs: 200, never: true } }] }),
);

const REFUND_KEY = "t-refund-1";

appTest(
  "a refunded task fails with the refund in its message and the wallet badge follows the balance",
  async ({ driver, dirs }) => {
    const { backend, seeded } = dirs;
    await canvasReady(driver, WF);
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating === true, "the node generating");
    const badge = () => driver.executeScript("return document.querySelector('.wallet-badge')?.getAttribute('aria-label') ?? null");
    // The stand-in charged 5 of 100 for the task.
    await eventually(async () => (await badge()) === "电量 95", "the balance before the refund");

    await backend.control(`tasks/${seeded.taskIds[REFUND_KEY]}`, "PUT", { never: false, progress: [], refundAmount: 20 });
    await toastShown(driver, "生成失败，已退回 20 🔋");
    await eventually(async () => (await badge()) === "电量 115", "the balance after the refund");
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating !== true, "the node no longer generating");
    await eventually(() => storedTask(dirs, REFUND_KEY)?.phase === "failed", "the record failed in the store");
  },
  withRunningTasks({ tasks: [{ key: REFUND_KEY, outcome: { never: true } }] }),
);
