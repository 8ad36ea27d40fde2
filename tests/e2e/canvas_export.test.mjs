import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after } from "node:test";
import { By } from "selenium-webdriver";
import { appTest, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";

const WF = "wf-1700000000000";

// What the stand-in bridge is told to do at each run, and what it recorded. The application hands its
// environment down to the bridge, so these paths are fixed before it starts.
const BRIDGE_DIR = fs.mkdtempSync(path.join(os.tmpdir(), "parvel-bridge-"));
after(() => fs.rmSync(BRIDGE_DIR, { recursive: true, force: true }));
const files = {
  record: path.join(BRIDGE_DIR, "record"),
  exit: path.join(BRIDGE_DIR, "exit"),
  stderr: path.join(BRIDGE_DIR, "stderr"),
  release: path.join(BRIDGE_DIR, "release"),
  started: path.join(BRIDGE_DIR, "started"),
};
fs.mkdirSync(files.record);

let stored;

function seed(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  const clip = makeMedia(made, "clip.mp4", "testsrc2=d=1:s=64x48", ["-pix_fmt", "yuv420p"]);
  const shot = makeMedia(made, "shot.png", "color=c=red:s=32x24", ["-frames:v", "1"]);
  const video = storeMedia(dirs, WF, "video", clip, "片头.mp4");
  const image = storeMedia(dirs, WF, "image", shot, "封面.png");
  stored = { video, image };
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [
        { id: "v1", type: "video", position: { x: 0, y: 0 }, data: { video: { md5: video.md5, ext: "mp4" } } },
        { id: "v2", type: "video", position: { x: 600, y: 0 }, data: { video: { md5: video.md5, ext: "mp4" } } },
        { id: "i", type: "image", position: { x: 0, y: 400 }, data: { image: { md5: image.md5, ext: "png" } } },
      ],
      edges: [],
    },
  ]);
  writeManifests(dirs, WF, { image: [image], video: [video] });
}

// Each run waits for the release file, which the first run's check creates.
const bridgeEnv = {
  FAKE_BRIDGE_RECORD: files.record,
  FAKE_BRIDGE_EXIT_FILE: files.exit,
  FAKE_BRIDGE_STDERR_FILE: files.stderr,
  FAKE_BRIDGE_MODE: "wait",
  FAKE_BRIDGE_RELEASE: files.release,
  FAKE_BRIDGE_STARTED: files.started,
};

const button = (driver, label) => driver.findElement(By.css(`.canvas-left-toolbar button[aria-label="${label}"]`));
const pageText = (driver) => driver.executeScript("return document.body.innerText");

/** How the button shows a running action: its busy mark, how strongly it is drawn, its ring. */
const shownBusy = (driver, label) =>
  driver.executeScript(
    `const button = document.querySelector('.canvas-left-toolbar button[aria-label="' + arguments[0] + '"]');
     return { busy: button.getAttribute("aria-busy"), opacity: getComputedStyle(button).opacity, ring: !!button.querySelector(".canvas-tool-progress-ring") };`,
    label,
  );

appTest(
  "the workflow goes to the stand-in bridge, and its exits 0, 2 and 1 read as the user is told",
  async ({ driver }) => {
    await canvasReady(driver, WF);

    // Exit 0, held until released: the button is busy, the other editor's click does nothing.
    fs.writeFileSync(files.exit, "0");
    fs.writeFileSync(files.stderr, "");
    await (await button(driver, "打开达芬奇")).click();
    await eventually(() => fs.existsSync(files.started), "the bridge's start");
    const davinci = await button(driver, "打开达芬奇");
    assert.equal(await davinci.getAttribute("title"), "正在打开达芬奇…");
    assert.equal(await davinci.isEnabled(), false);
    // The button shows at once that its action runs: its icon drawn in full, in a turning ring.
    await screenshotWhenPainted(driver, "export-davinci-running");
    assert.deepEqual(await shownBusy(driver, "打开达芬奇"), { busy: "true", opacity: "1", ring: true });
    assert.match(await pageText(driver), /达芬奇没开的话要先等它起来,可能要几分钟/);
    fs.rmSync(files.started);
    await (await button(driver, "打开剪映")).click();
    // A run the click had asked for would have started by the time the first one has ended.
    fs.writeFileSync(files.release, "");
    await eventually(async () => !/正在打开达芬奇…/.test(await pageText(driver)), "the loading toast to go");
    assert.equal(fs.existsSync(files.started), false, "no second bridge run while one runs");
    assert.equal(await (await button(driver, "打开达芬奇")).isEnabled(), true);

    const payload = JSON.parse(fs.readFileSync(path.join(files.record, "stdin"), "utf8"));
    assert.deepEqual(payload, {
      project: "工作流 1",
      videos: [{ md5: stored.video.md5, name: "片头.mp4", path: stored.video.path }],
      images: [{ md5: stored.image.md5, name: "封面.png", path: stored.image.path }],
      audios: [],
    });

    // Exit 2 with no error lines (a silent run is a failure of the command itself): the
    // not-installed dialog with the exit code.
    fs.writeFileSync(files.exit, "2");
    fs.writeFileSync(files.stderr, "INFO 没找到达芬奇\n");
    await (await button(driver, "打开达芬奇")).click();
    const dialog = await eventually(async () => (await driver.findElements(By.css('[role="dialog"]')))[0], "the dialog");
    assert.match(await dialog.getText(), /达芬奇没有安装[\s\S]*bridge 退出码 2/);
    await (await dialog.findElement(By.xpath(".//button[text()='知道了']"))).click();
    await eventually(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, "the dialog to close");

    // Exit 1 with error lines: the error toast with the last one.
    fs.writeFileSync(files.exit, "1");
    fs.writeFileSync(files.stderr, "ERROR 连不上达芬奇\nINFO 重试\nERROR 项目创建失败\n");
    await (await button(driver, "打开达芬奇")).click();
    await eventually(async () => /达芬奇这边没走完\s*项目创建失败/.test(await pageText(driver)), "the error toast");
  },
  { prepare: seed, env: bridgeEnv },
);
