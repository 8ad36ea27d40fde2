// Generating media from the canvas against the backend stand-in, in the real application: tasks
// followed over the push socket and by polling, their results stored in the workflow, refunds and
// the wallet, and tasks that outlive the application. Each test has a stand-in of its own.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { By } from "selenium-webdriver";
import { afterPageDelay, appTest, call, eventually, launch, screenshotWhenPainted } from "./support/app.mjs";
import { withOwnBackend } from "./support/backend.mjs";
import { makeMedia, readCanvasFile, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import {
  addToStore,
  clickGenerate,
  closeParams,
  createStandInTask,
  generateFromPanel,
  inNode,
  openPanel,
  pickModel,
  pickParam,
  readStore,
  runningRecord,
  shownPrice,
  storedTask,
  typePrompt,
  userToken,
} from "./support/generation.mjs";
import { nodeDataWhen, toastShown } from "./support/media_nodes.mjs";
import { appProcesses, peakWhile, residentOf } from "./support/web_processes.mjs";
import { switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000100";
const IMAGE_NODE = "img-1";
const VIDEO_NODE = "vid-1";
const EMAIL = "ming@example.com";
const PASSWORD = "pw-Secret-42";
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

const imageNode = (id, data = {}, position = { x: 0, y: 0 }) => ({ id, type: "image", position, data: { label: "", kind: "image", ...data } });

/** Image nodes with stored pictures, each connected to the target node, beside it on the left. */
function upstreamPictures(dirs, target, colours) {
  const stored = colours.map((colour) =>
    storeMedia(dirs, WF, "image", makeMedia(dirs.root, `${colour}.png`, `color=c=${colour}:s=64x48`, ["-frames:v", "1"]), `${colour}.png`),
  );
  const nodes = stored.map((picture, i) => imageNode(`up-${i + 1}`, { image: { md5: picture.md5, ext: picture.ext } }, { x: -700, y: i * 320 }));
  const edges = nodes.map((node) => ({ id: `e-${node.id}`, source: node.id, target, type: "animated" }));
  return { nodes, edges, manifests: { image: stored } };
}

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
      const token = await userToken(backend, EMAIL, PASSWORD);
      const taskIds = {};
      const records = [];
      for (const { key, nodeId = IMAGE_NODE, outcome, params, kind, model } of tasks) {
        await backend.control("outcome", "PUT", outcome);
        taskIds[key] = await createStandInTask(backend, token, key, { params, model });
        records.push(runningRecord({ clientTaskId: key, workflowId: WF, nodeId, serverTaskId: taskIds[key], kind, model }));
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
  await canvasReady(driver, WF);
  await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating === true, "the node generating");
}

/** Logs in again in the login window that has just been asked for; it closes. */
async function logIn(driver) {
  await eventually(async () => (await driver.getAllWindowHandles()).length === 2, "the login window");
  await switchToLabel(driver, "login-window");
  const email = await eventually(async () => (await driver.findElements(By.css('input[placeholder="邮箱"]')))[0], "the login form");
  await email.sendKeys(EMAIL);
  await driver.findElement(By.css('input[placeholder="密码"]')).sendKeys(PASSWORD);
  await driver.findElement(By.css('.login-form__agree input[type="checkbox"]')).click();
  await driver.findElement(By.css(".login-form__submit")).click();
  await eventually(async () => (await driver.getAllWindowHandles()).length === 1, "the login window to close");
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
      await canvasReady(again.driver, WF);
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
  "a refunded task that this run did not start fails with the refund in a toast, and the wallet badge follows the balance",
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

appTest(
  "four images of which the third failed: three stored images and a failed cell in the expanded stack",
  async ({ driver, dirs }) => {
    const { backend } = dirs;
    await backend.control("outcome", "PUT", { failedItems: [3] });
    await canvasReady(driver, WF);
    await openPanel(driver, IMAGE_NODE);
    await pickParam(driver, IMAGE_NODE, "4张");
    await closeParams(driver, IMAGE_NODE);
    await typePrompt(driver, IMAGE_NODE, "四只猫");
    await clickGenerate(driver, IMAGE_NODE);
    const data = await nodeDataWhen(driver, IMAGE_NODE, (d) => d.images?.length === 3 && d.generating !== true, "three images in the node");
    assert.equal((await generateRequests(backend))[0].body.n, "4");
    assert.deepEqual(data.imageSlots, { total: 4, failed: [2] });
    assert.deepEqual(data.image, data.images[0]);
    await resultsLanded(dirs, IMAGE_NODE, data.images);

    const expand = await inNode(driver, IMAGE_NODE, '[aria-label="展开 4 张图片"]', "the stack's expand button");
    await expand.click();
    const cells = await eventually(async () => {
      const found = await driver.findElements(By.css(".image-stack-grid__cell"));
      return found.length === 4 && found;
    }, "four cells");
    const texts = await Promise.all(cells.map((cell) => cell.getText()));
    assert.deepEqual(texts.map((text) => text.includes("生成失败")), [false, false, true, false]);
  },
  withGeneration(),
);

/** The generate requests the stand-in received, with their bodies (inline media shortened). */
async function generateRequests(backend) {
  return (await backend.control("requests")).filter((request) => request.method === "POST" && /\/api\/media\/[^/]+\/generate$/.test(request.path));
}

const choices = (...values) => values.map((value) => ({ value, label: value }));
const PRO_MODEL = {
  code: "img-pro",
  name: "专业图像",
  type: "IMAGE",
  enabled: true,
  remark: "高清出图",
  provider: "stand-in",
  paramsJson: JSON.stringify([
    { key: "n", name: "张数", options: choices("1", "2", "4") },
    { key: "resolution", name: "分辨率", options: choices("1K", "2K", "4K") },
  ]),
  priceRulesJson: JSON.stringify({ surcharges: { resolution: { "4K": 30 } } }),
  billingMode: "PER_CALL",
  inputPrice: 20,
};

appTest(
  "the price follows the model and 4K; a price above the balance blocks generating with 电量不足",
  async ({ driver, dirs }) => {
    const priceIs = (expected) => eventually(async () => (await shownPrice(driver, IMAGE_NODE)) === expected, `the price ${expected}`);
    await canvasReady(driver, WF);
    await openPanel(driver, IMAGE_NODE);
    await priceIs("⚡5");
    await pickParam(driver, IMAGE_NODE, "4K");
    await priceIs("⚡15");
    // Another model starts without the values chosen for the first.
    await pickModel(driver, IMAGE_NODE, "专业图像");
    await priceIs("⚡20");
    await pickParam(driver, IMAGE_NODE, "4K");
    await priceIs("⚡50");
    await closeParams(driver, IMAGE_NODE);

    await typePrompt(driver, IMAGE_NODE, "一只猫");
    await clickGenerate(driver, IMAGE_NODE);
    await eventually(
      () => driver.executeScript("const tip = document.querySelector('.global-tooltip'); return tip && getComputedStyle(tip).visibility !== 'hidden' && tip.textContent"),
      "a tooltip",
    ).then((text) => assert.equal(text, "电量不足"));
    assert.deepEqual(await generateRequests(dirs.backend), []);
  },
  withGeneration({ balance: 40, models: [PRO_MODEL] }),
);

appTest(
  "an image from two upstream pictures: the socket's progress on the node, then the PNG in the folder, manifest and canvas.json",
  async ({ driver, dirs }) => {
    const { backend } = dirs;
    await backend.control("outcome", "PUT", { progress: [40], stepMs: 3000 });
    await canvasReady(driver, WF);
    await generateFromPanel(driver, IMAGE_NODE, "把两张图合成一张");
    const figure = await inNode(driver, IMAGE_NODE, ".gen-progress__figure", "the progress badge");
    assert.equal(await figure.getText(), "40%");

    const data = await nodeDataWhen(driver, IMAGE_NODE, (d) => d.image?.md5 && d.generating !== true, "the result in the node");
    await resultsLanded(dirs, IMAGE_NODE, [data.image]);
    const [request] = await generateRequests(backend);
    assert.equal(request.body.prompt, "把两张图合成一张");
    assert.deepEqual(
      request.body.images.map((image) => image.startsWith("data:image/png;base64,")),
      [true, true],
    );
  },
  withGeneration({
    workflow: (dirs) => {
      const upstream = upstreamPictures(dirs, IMAGE_NODE, ["red", "blue"]);
      return { ...upstream, nodes: [...upstream.nodes, imageNode(IMAGE_NODE)] };
    },
  }),
);

appTest(
  "a video in 首帧尾帧 from an upstream picture lands as the node's video",
  async ({ driver, dirs }) => {
    await canvasReady(driver, WF);
    await openPanel(driver, VIDEO_NODE);
    await (await inNode(driver, VIDEO_NODE, 'select[aria-label="视频模式"] option[value="frames"]', "the mode 首帧尾帧")).click();
    await nodeDataWhen(driver, VIDEO_NODE, (data) => data.kind === "frames", "the mode stored");
    await typePrompt(driver, VIDEO_NODE, "从这一帧开始推镜");
    await clickGenerate(driver, VIDEO_NODE);

    const data = await nodeDataWhen(driver, VIDEO_NODE, (d) => d.video?.md5 && d.generating !== true, "the video in the node");
    await resultsLanded(dirs, VIDEO_NODE, [data.video], "video");
    const [request] = await generateRequests(dirs.backend);
    assert.equal(request.path, "/api/media/MiniMax-H3/generate");
    assert.equal(request.body.kind, "frames");
    assert.equal(request.body.images.length, 1);
  },
  withGeneration({
    workflow: (dirs) => {
      const upstream = upstreamPictures(dirs, VIDEO_NODE, ["green"]);
      const video = { id: VIDEO_NODE, type: "video", position: { x: 0, y: 0 }, data: { label: "" } };
      return { ...upstream, nodes: [...upstream.nodes, video] };
    },
  }),
);

appTest(
  "a generation refused for its price (40201) shows a toast that stays",
  async ({ driver, dirs }) => {
    await dirs.backend.control("generate-faults", "POST", [{ code: 40201 }]);
    await canvasReady(driver, WF);
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    await toastShown(driver, "电量不足");
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating !== true, "the node no longer generating");
    // Longer than a passing toast is shown, on the page's clock.
    await afterPageDelay(driver, 5000);
    await toastShown(driver, "电量不足");
  },
  withGeneration(),
);

appTest(
  "a generate request whose answer was lost is sent again with its key, and the stand-in keeps one task",
  async ({ driver, dirs }) => {
    const { backend } = dirs;
    await backend.control("generate-faults", "POST", [{ fault: "drop" }]);
    await canvasReady(driver, WF);
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    const data = await nodeDataWhen(driver, IMAGE_NODE, (d) => d.image?.md5 && d.generating !== true, "the result in the node");
    await resultsLanded(dirs, IMAGE_NODE, [data.image]);
    const keys = (await generateRequests(backend)).map((request) => request.idempotencyKey);
    assert.equal(keys.length, 2);
    assert.ok(keys[0] && keys[0] === keys[1], "the same key both times");
    assert.equal((await backend.control("tasks")).length, 1);
  },
  withGeneration(),
);

appTest(
  "a refund ends the generation with its amount in a toast, and the wallet badge follows the balance",
  async ({ driver, dirs }) => {
    await dirs.backend.control("outcome", "PUT", { refundAmount: 20, progress: [10], stepMs: 1500 });
    await canvasReady(driver, WF);
    const badge = () => driver.executeScript("return document.querySelector('.wallet-badge')?.getAttribute('aria-label') ?? null");
    await eventually(async () => (await badge()) === "电量 100", "the balance before");
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    await toastShown(driver, "生成失败，已退回 20 🔋");
    // 5 charged, 20 given back.
    await eventually(async () => (await badge()) === "电量 115", "the balance after the refund");
    await nodeDataWhen(driver, IMAGE_NODE, (data) => data.generating !== true, "the node no longer generating");
  },
  withGeneration(),
);

appTest(
  "a token that expires mid-task asks for a login and logs the user out; logging in again finishes the task",
  async ({ driver, dirs, output, log }) => {
    const { backend } = dirs;
    // No progress pushed: the page learns of the expiry at its first poll of the task.
    await backend.control("outcome", "PUT", { never: true });
    await canvasReady(driver, WF);
    const mainHandle = await driver.getWindowHandle();
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    await eventually(async () => (await backend.control("tasks")).length === 1, "the task at the stand-in");
    await backend.control("expire-tokens", "POST", { kind: "user", code: 40101 });

    const prompt = await eventually(async () => (await driver.findElements(By.css(".confirm-dialog")))[0], "the login prompt");
    assert.equal(await prompt.findElement(By.css(".confirm-dialog__title")).getText(), "登录后才能生成");
    await eventually(() => readStore(dirs)?.["auth-token"] === undefined, "the token gone from the store");
    await prompt.findElement(By.xpath('.//button[normalize-space()="去登录"]')).click();
    await logIn(driver);
    await driver.switchTo().window(mainHandle);

    const [task] = await backend.control("tasks");
    await finishTask(backend, task.id);
    const data = await nodeDataWhen(driver, IMAGE_NODE, (d) => d.image?.md5 && d.generating !== true, "the result in the node");
    await resultsLanded(dirs, IMAGE_NODE, [data.image]);

    // Neither token nor the password shows in what the application and the stand-in printed, errors included.
    const printed = output() + log() + backend.output();
    const secrets = [dirs.seeded.token, readStore(dirs)["auth-token"], PASSWORD];
    assert.ok(secrets.every((secret) => typeof secret === "string" && secret !== "" && !printed.includes(secret)));
  },
  withGeneration(),
);

appTest(
  "the login prompt of a logged-out user closes once the user logs in through another way than its 去登录",
  async ({ driver, dirs }) => {
    await dirs.backend.control("balance", "PUT", { balance: 100 });
    await canvasReady(driver, WF);
    const mainHandle = await driver.getWindowHandle();
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    const prompt = await eventually(async () => (await driver.findElements(By.css(".confirm-dialog")))[0], "the login prompt");
    assert.equal(await prompt.findElement(By.css(".confirm-dialog__title")).getText(), "登录后才能生成");
    await screenshotWhenPainted(driver, "login-prompt-open");

    await call(driver, "open_login_window");
    await logIn(driver);
    await driver.switchTo().window(mainHandle);
    const badge = () => driver.executeScript("return document.querySelector('.wallet-badge')?.getAttribute('aria-label') ?? null");
    await eventually(async () => (await badge()) === "电量 100", "the new account's balance in the badge");
    await eventually(async () => (await driver.findElements(By.css(".confirm-dialog"))).length === 0, "the login prompt to close");
    await screenshotWhenPainted(driver, "login-prompt-closed-after-login");
  },
  withOwnBackend({
    prepare(dirs) {
      seedWorkflows(dirs, [{ id: WF, name: "生成", nodes: [imageNode(IMAGE_NODE)], edges: [] }]);
    },
  }),
);

appTest(
  "a generation refused with a 10 MB error shows the error's start in a toast that leaves the panel under it free",
  async ({ driver, dirs }) => {
    await dirs.backend.control("generate-faults", "POST", [{ status: 500, message: "上游服务错误：" + "错".repeat(3_500_000) }]);
    await canvasReady(driver, WF);
    await generateFromPanel(driver, IMAGE_NODE, "一只猫");
    await toastShown(driver, "上游服务错误：错错错");
    // The toast slides in: its place is read once it has come to rest.
    const place = () =>
      driver.executeScript(`
        const toast = [...document.querySelectorAll("[data-sonner-toast]")].find((shown) => shown.textContent.includes("上游服务错误"));
        const panel = document.querySelector('.react-flow__node[data-id="${IMAGE_NODE}"] .gen-panel');
        return { chars: toast.textContent.length, toast: toast.getBoundingClientRect().toJSON(), panel: panel.getBoundingClientRect().toJSON() };`);
    let layout = await place();
    await eventually(async () => {
      const earlier = layout;
      layout = await place();
      return JSON.stringify(earlier.toast) === JSON.stringify(layout.toast);
    }, "the toast at rest");
    await screenshotWhenPainted(driver, "huge-error-toast");
    const { toast, panel } = layout;
    const overlaps = toast.left < panel.right && panel.left < toast.right && toast.top < panel.bottom && panel.top < toast.bottom;
    assert.equal(overlaps, false, `the toast covers the generation panel: ${JSON.stringify(layout)}`);
    assert.ok(layout.chars <= 1_100, `the toast holds ${layout.chars} characters`);
  },
  withGeneration(),
);

const ENDLESS_KEY = "endless-video";

appTest(
  "a video result announcing 3 GiB that never ends is refused with the size message, opened once, and the web process stays small",
  async ({ driver, dirs, pid }) => {
    const { backend } = dirs;
    await canvasReady(driver, WF);
    await nodeDataWhen(driver, VIDEO_NODE, (data) => data.generating === true, "the node generating");
    const [web] = appProcesses(pid()).webs;
    const before = residentOf(web);

    const { peak } = await peakWhile(web, async () => {
      await finishTask(backend, dirs.seeded.taskIds[ENDLESS_KEY], { endless: true });
      await eventually(() => storedTask(dirs, ENDLESS_KEY)?.phase === "failed", "the task failed in the store");
    });
    assert.equal(storedTask(dirs, ENDLESS_KEY).error, "下载内容超过上限（2048 MB）");
    await nodeDataWhen(driver, VIDEO_NODE, (data) => data.generating !== true, "the node no longer generating");
    await toastShown(driver, "下载内容超过上限（2048 MB）");
    await eventually(
      () => driver.executeScript("return [...document.querySelectorAll('[data-sonner-toast]')].every((toast) => getComputedStyle(toast).opacity === '1')"),
      "the toast faded in",
    );
    await screenshotWhenPainted(driver, "endless-video-refused");

    const endless = await backend.control("endless");
    assert.equal(endless.opened, 1, "the address opened once");
    // Refused on its announced length: what the stand-in got out is what the connection buffered.
    assert.ok(endless.sentBytes < 64 * 2 ** 20, `the stand-in sent ${endless.sentBytes} bytes`);
    assert.ok(peak - before.rss < 100, `the web process went from ${before.rss} MiB to ${peak} MiB`);
  },
  withGeneration({
    workflow: () => ({ nodes: [{ id: VIDEO_NODE, type: "video", position: { x: 0, y: 0 }, data: { label: "", generating: true } }] }),
    tasks: [{ key: ENDLESS_KEY, nodeId: VIDEO_NODE, kind: "video", model: "MiniMax-H3", params: { prompt: "推镜", kind: "text" }, outcome: { never: true } }],
  }),
);
