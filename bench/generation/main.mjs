// The generation benchmark: the real application under Xvfb through WebKitWebDriver, against the
// backend stand-in. 200 image nodes, each with a running task that the stand-in pushes progress for
// over the push socket once a second, panned with every node drawn; beside the same canvas without
// tasks, and with its tasks quiet, panned in the same run. Targets are printed, never asserted.
import { seedWorkflows } from "../../tests/e2e/support/canvasView.mjs";
import { addToStore, createStandInTask, readStore, runningRecord, userToken } from "../../tests/e2e/support/generation.mjs";
import { eventually } from "../../tests/e2e/support/app.mjs";
import { DATA } from "../canvas/workflows.mjs";
import { WHEEL_PAN_SETUP, WHEEL_PAN_STEP } from "../canvas/page.mjs";
import { drawnNodes, frameLine, openFromCard, runFrames, step, zoomText } from "../canvas/driving.mjs";
import { benchWithStandIn } from "./standIn.mjs";

const NODES = 200;
const FRAME_TARGET_MS = 33;
const PUSH_EVERY_MS = 1000;
const SETTLE_MS = 1500;

// 20 columns: at the view's smallest zoom every node fits in the window.
const COLUMNS = 20;
const imageNodes = () =>
  Array.from({ length: NODES }, (_, i) => ({
    id: `image-${i}`,
    type: "image",
    position: { x: (i % COLUMNS) * 520, y: Math.floor(i / COLUMNS) * 340 },
    data: { label: "", ...DATA.image() },
  }));
const WITHOUT_TASKS = { id: "wf-1700000000200", name: "无任务", nodes: imageNodes() };
const WITH_TASKS = { id: "wf-1700000000201", name: "二百个任务", nodes: imageNodes() };
const keyOf = (i) => `t-bench-${String(i).padStart(3, "0")}`;

/** One task per node at the stand-in, quiet until told, and the main window's records of them. */
async function seed(dirs, backend) {
  await backend.control("balance", "PUT", { balance: 1_000_000 });
  await backend.control("outcome", "PUT", { never: true });
  const token = await userToken(backend);
  const taskIds = [];
  const records = [];
  for (const [i, node] of WITH_TASKS.nodes.entries()) {
    const taskId = await createStandInTask(backend, token, keyOf(i));
    taskIds.push(taskId);
    records.push(runningRecord({ clientTaskId: keyOf(i), workflowId: WITH_TASKS.id, nodeId: node.id, serverTaskId: taskId }));
  }
  // The main window opens the canvas without tasks first.
  seedWorkflows(dirs, [WITHOUT_TASKS, WITH_TASKS]);
  addToStore(dirs, { "auth-token": token, "generation-tasks": records });
  return taskIds;
}

/** Every task pushes a new progress once a second from now on; their starts spread over one second. */
async function startPushing(backend, taskIds) {
  const progress = Array.from({ length: 99 }, (_, i) => i + 1);
  for (const id of taskIds) {
    await backend.control(`tasks/${id}`, "PUT", { progress, stepMs: PUSH_EVERY_MS, never: true });
    await new Promise((resolve) => setTimeout(resolve, PUSH_EVERY_MS / taskIds.length));
  }
}

const HIDE_OVERLAYS = `const style = document.createElement("style");
  style.id = "bench-hide-overlays";
  style.textContent = ".gen-progress { display: none !important; }";
  document.head.append(style);`;
const SHOW_OVERLAYS = `document.getElementById("bench-hide-overlays")?.remove();`;

/** The tasks stop pushing and stay running. */
async function stopPushing(backend, taskIds) {
  for (const id of taskIds) await backend.control(`tasks/${id}`, "PUT", { progress: [], never: true });
}

/** The zoom button fits every node, so that every progress badge is drawn. */
async function fitAll(driver) {
  await driver.findElement({ css: '[aria-label="缩放选项"]' }).click();
  await driver.sleep(SETTLE_MS);
}

/** Leaves the canvas for the home view, answering yes to the question about the tasks still running. */
async function leaveWithTasks(driver) {
  await driver.findElement({ css: '.canvas-left-toolbar [aria-label="返回首页"]' }).click();
  const confirm = await eventually(async () => (await driver.findElements({ xpath: '//button[normalize-space()="强制返回"]' }))[0], "the leave question");
  await confirm.click();
}

const panned = (driver) => runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP);

/** How far the stored records got: the page writes what the socket brought. */
function storedProgress(dirs) {
  const records = readStore(dirs)?.["generation-tasks"] ?? [];
  const values = records.filter((task) => task.workflowId === WITH_TASKS.id).map((task) => task.progress ?? 0);
  return { moved: values.filter((value) => value > 1).length, highest: Math.max(0, ...values) };
}

async function measure(driver, dirs, { backend, taskIds }) {
  console.log(`-- frame times, read with requestAnimationFrame while ${NODES} image nodes are panned with all of them drawn:`);
  console.log("   start: the animation frame of the first wheel event on the pane; end: the frame after the last");
  console.log("   (one wheel event per frame)");
  await fitAll(driver);
  const without = await step("pan without tasks", () => panned(driver));
  console.log(frameLine(`baseline, ${NODES} nodes without tasks (zoom ${await zoomText(driver)}, ${await drawnNodes(driver)} drawn)`, without));

  await step("leaving", () => leaveWithTasks(driver));
  await step("opening", () => openFromCard(driver, WITH_TASKS));
  await fitAll(driver);
  const quiet = await step("pan with quiet tasks", () => panned(driver));
  console.log(frameLine(`${NODES} nodes generating, no progress pushed (zoom ${await zoomText(driver)})`, quiet, FRAME_TARGET_MS));

  await step("pushes", () => startPushing(backend, taskIds));
  await driver.sleep(SETTLE_MS);
  const pushedFrom = Date.now();
  const pushing = await step("pan while pushing", () => panned(driver));
  const seconds = (Date.now() - pushedFrom) / 1000;
  console.log(frameLine(`${NODES} nodes, each task pushing progress every ${PUSH_EVERY_MS} ms`, pushing, FRAME_TARGET_MS));
  console.log(`   about ${Math.round(seconds * taskIds.length)} progress messages over the ${seconds.toFixed(1)} s of the run`);
  // Tells the page's work on the messages apart from drawing the overlays that show them.
  await driver.executeScript(HIDE_OVERLAYS);
  const hidden = await step("pan while pushing, overlays hidden", () => panned(driver));
  await driver.executeScript(SHOW_OVERLAYS);
  console.log(frameLine("   the same with the progress overlays hidden by a style rule (their drawing left out)", hidden));
  console.log(
    `p95 ratios to the canvas without tasks: quiet tasks ${(quiet.p95 / without.p95).toFixed(2)}x, pushing ${(pushing.p95 / without.p95).toFixed(2)}x, ` +
      `pushing with overlays hidden ${(hidden.p95 / without.p95).toFixed(2)}x`,
  );
  const badges = await driver.executeScript(
    "return [...document.querySelectorAll('.react-flow__node .gen-progress__figure')].map((figure) => figure.textContent)",
  );
  const sent = Math.max(...(await backend.control("tasks")).map((task) => task.progress));
  // The page falls behind when it takes longer over a message than the messages are apart.
  console.log(
    `   at the end of the run the stand-in had pushed up to ${sent}%; progress badges drawn with a figure: ${badges.length}` +
      ` (for example ${badges.slice(0, 3).join(", ") || "none"})`,
  );
  const sockets = (await backend.control("sockets")).map((socket) => socket.token).join(", ");
  const during = storedProgress(dirs);
  await step("stopping the pushes", () => stopPushing(backend, taskIds));
  await driver.sleep(SETTLE_MS * 2);
  const after = storedProgress(dirs);
  console.log(`   push sockets open at the stand-in: ${sockets || "none"}; stored records whose progress moved: ${during.moved} of ${taskIds.length}`);
  console.log(`   while pushing (highest ${during.highest}%), ${after.moved} once the pushes stopped (highest ${after.highest}%)`);
}

await benchWithStandIn("generation", async (dirs, backend) => ({ taskIds: await seed(dirs, backend) }), measure);
