import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { appTest, call, eventually } from "./support/app.mjs";
import { activeWindowName, clientWindows, switchToLabel, windowLabels } from "./support/windows.mjs";

const json = (answer) => {
  assert.equal(answer.status, 200, answer.text);
  return JSON.parse(answer.text);
};

appTest(
  "a workflow opens in one window per workflow, which leaves the state when it closes",
  async ({ driver }) => {
    assert.equal(json(await call(driver, "open_workflow_window", { workflowId: "wf-12" })), null);
    assert.equal(json(await call(driver, "open_workflow_window", { workflowId: "wf-12" })), null);
    assert.deepEqual((await windowLabels(driver)).sort(), ["main", "wf-wf-12"]);

    const workflow = await eventually(
      () => clientWindows().find((w) => w.minSize && w.minSize[0] === 900),
      "the workflow window to be mapped",
    );
    assert.equal(workflow.name, "Parvel 2");
    assert.deepEqual(workflow.minSize, [900, 600]);
    assert.equal(workflow.width, 1280);
    assert.equal(workflow.height, 800);
    await switchToLabel(driver, "wf-wf-12");
    assert.equal(await driver.executeScript("return location.href"), "app://localhost/index.html?wf=wf-12");

    // While the window is open the workflow counts as open; closing the window ends that.
    await switchToLabel(driver, "main");
    const refused = await call(driver, "remove_workflow", { workflowId: "wf-12" });
    assert.equal(refused.status, 400);
    await switchToLabel(driver, "wf-wf-12");
    await driver.close();
    await switchToLabel(driver, "main");
    await eventually(async () => !(await windowLabels(driver)).includes("wf-wf-12"), "the window to go");
    assert.equal(json(await call(driver, "remove_workflow", { workflowId: "wf-12" })), null);

    // The same when the page closes it by command.
    assert.equal(json(await call(driver, "open_workflow_window", { workflowId: "wf-13" })), null);
    assert.equal(json(await call(driver, "close_workflow_window", { workflowId: "wf-13" })), null);
    await eventually(async () => !(await windowLabels(driver)).includes("wf-wf-13"), "the window to go");
    assert.equal(json(await call(driver, "remove_workflow", { workflowId: "wf-13" })), null);

    const missing = await call(driver, "open_workflow_window", { workflowId: "wf-99" });
    assert.equal(missing.status, 400);
    assert.equal(missing.text, "工作流不存在: wf-99");
    const invalid = await call(driver, "open_workflow_window", { workflowId: "WF-1" });
    assert.equal(invalid.text, "非法 workflow_id: WF-1");
  },
  {
    prepare(dirs) {
      for (const id of ["wf-12", "wf-13"]) fs.mkdirSync(path.join(dirs.dataFolder, "canvases", id), { recursive: true });
    },
  },
);

appTest("the login window is fixed and frameless, and a second open focuses it", async ({ driver }) => {
  assert.equal(json(await call(driver, "open_login_window")), null);
  const login = await eventually(() => clientWindows().find((w) => w.name === "登录" && w.mapped), "the login window");
  assert.equal(login.width, 768);
  assert.equal(login.height, 544);
  assert.deepEqual(login.minSize, [768, 544]);
  assert.deepEqual(login.maxSize, [768, 544]);
  assert.equal(login.frame, "0, 0, 0, 0");
  await eventually(() => activeWindowName().includes("登录"), "the login window to take the focus");

  const other = spawn("xmessage", ["another window"], { stdio: "ignore" });
  try {
    await eventually(() => !activeWindowName().includes("登录"), "another window to take the focus");
    assert.equal(json(await call(driver, "open_login_window")), null);
    await eventually(() => activeWindowName().includes("登录"), "the login window to get the focus back");
    assert.equal(clientWindows().filter((w) => w.name === "登录").length, 1);
  } finally {
    other.kill();
  }
});

/** A two-second clip in the data folder, and its asset address. */
function makeClip(dirs) {
  const clip = path.join(dirs.dataFolder, "canvases", "wf-1", "videos", "clip.mp4");
  fs.mkdirSync(path.dirname(clip), { recursive: true });
  execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc2=d=2:s=160x120", "-pix_fmt", "yuv420p", clip]);
  return "asset://localhost/" + encodeURIComponent(clip);
}

async function recordExits(driver) {
  await driver.executeScript(`
    window.__exits = [];
    window.__PARVEL__.listen("fullscreen-video-exit", (e) => window.__exits.push(e.payload));`);
}

const playerVisible = async (driver) =>
  JSON.parse((await call(driver, "plugin:window|is_visible", { label: "fullscreen-window" })).text);

appTest("the player covers the monitor, reads its session and reports back when it closes", async (app) => {
  const { driver, dirs } = app;
  const url = makeClip(dirs);
  await recordExits(driver);
  const opened = json(
    await call(driver, "open_fullscreen_window", { url, startTime: 12.5, autoplay: false, ownerLabel: "main" }),
  );
  // Shown once its page has loaded.
  assert.match(opened, /^新建成功 \| size=\d+x\d+ \| visible=false \| url=app:\/\/localhost\/index\.html$/);
  await eventually(async () => (await playerVisible(driver)) === true, "the player to show");

  const player = await eventually(
    () => clientWindows().find((w) => w.name === "全屏窗口" && w.width === 1920 && w.height === 1080),
    "the player to cover the monitor",
  );
  assert.equal(player.x, 0);
  assert.equal(player.y, 0);

  await switchToLabel(driver, "fullscreen-window");
  await eventually(
    () => driver.executeScript("const v = document.querySelector('video'); return v && v.getAttribute('src')"),
    "the player page to show the session's video",
  );
  assert.equal(await driver.executeScript("return document.querySelector('video').getAttribute('src')"), url);
  assert.deepEqual(json(await call(driver, "get_fullscreen_video")), {
    url,
    start_time: 12.5,
    autoplay: false,
    owner_label: "main",
  });
  // The player may not use the dialogs.
  const refused = await call(driver, "plugin:dialog|open", { options: {} });
  assert.equal(refused.status, 400);
  assert.equal(refused.text, "dialog.open not allowed on window fullscreen-window");

  // The player closes itself; the window goes while the call's answer is on its way, so the
  // test does not wait for it there.
  await driver.executeScript(`
    window.__PARVEL__.send("close_fullscreen_video", "application/json", JSON.stringify({ currentTime: 40, playing: false }));`);
  await switchToLabel(driver, "main");
  await eventually(() => driver.executeScript("return window.__exits.length"), "the exit event");
  assert.deepEqual(await driver.executeScript("return window.__exits"), [{ current_time: 40, playing: false }]);
  await eventually(async () => !(await windowLabels(driver)).includes("fullscreen-window"), "the player to go");
  assert.match(app.output(), /\[fullscreen-window\] destroy: ✓/);
  assert.equal(json(await call(driver, "get_fullscreen_video")).start_time, 40);
});

appTest("a reopening right after a close keeps the player, after a command or Alt+F4 alike", async (app) => {
  const { driver, dirs } = app;
  const url = makeClip(dirs);
  const open = () => call(driver, "open_fullscreen_window", { url, startTime: 0, autoplay: false, ownerLabel: "main" });
  json(await open());
  await eventually(async () => (await playerVisible(driver)) === true, "the player to show");

  // Closed by a command and opened again at once.
  const answers = await driver.executeAsyncScript(`
    const [url, done] = arguments;
    const post = (command, args) => window.__PARVEL__.send(command, "application/json", JSON.stringify(args))
      .then((r) => r.json());
    post("close_fullscreen_window", {})
      .then((closed) => post("open_fullscreen_window", { url, startTime: 1, autoplay: true, ownerLabel: "main" })
        .then((opened) => done([closed, opened])));`, url);
  assert.equal(answers[0], "hidden → destroy scheduled");
  assert.match(answers[1], /^已存在→聚焦 /);
  const kept = "[fullscreen-window] destroy: 代已变(这 150ms 里又进了一次全屏)→ 放弃销毁,窗口留给复用";
  await eventually(() => app.output().includes(kept), "the delayed destroy to give up");
  assert.equal(await playerVisible(driver), true);

  // Closed by the window manager (the close request Alt+F4 sends), then opened again.
  json(await call(driver, "plugin:window|close", { label: "fullscreen-window" }));
  await eventually(async () => (await playerVisible(driver)) === false, "the player to hide");
  assert.match(json(await open()), /^已存在→聚焦 /);
  await eventually(() => app.output().split(kept).length === 3, "the second delayed destroy to give up");
  assert.ok((await windowLabels(driver)).includes("fullscreen-window"));
  assert.equal(await playerVisible(driver), true);
  assert.match(app.output(), /\[fullscreen-window\] close-requested: OS 关闭/);
}, {
  // Whether the reopen lands inside the 150 ms window depends on the machine's load; the unit tests
  // (FullscreenClose.ReopenWithinTheDelayKeepsTheWindow, ...RespectsAReopenToo) cover it on a
  // moved clock. Run it here with PARVEL_E2E_TIMING=1 on a quiet machine.
  skip: process.env.PARVEL_E2E_TIMING !== "1" && "timing-dependent; covered by unit tests",
});
