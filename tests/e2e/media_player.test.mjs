import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { By, Key } from "selenium-webdriver";
import { call, appTest, closingInput, eventually, screenshotWhenPainted } from "./support/app.mjs";
import { canvasReady, seedWorkflows, storeState } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { showBar, videoOf } from "./support/video_nodes.mjs";
import { activeWindowName, switchToLabel, windowLabels } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const PLAYER = "fullscreen-window";

/** The two stored clips of `seed`. */
let clips;

/** Two stored clips (VP8/WebM) and a video node that shows the first. */
function seed(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  const clip = (file, seconds) =>
    makeMedia(made, file, `testsrc=size=160x90:rate=10:duration=${seconds}`, ["-c:v", "libvpx", "-b:v", "200k"]);
  const first = storeMedia(dirs, WF, "video", clip("first.webm", 10), "first.webm");
  const second = storeMedia(dirs, WF, "video", clip("second.webm", 12), "second.webm");
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [{ id: "v", type: "video", position: { x: 0, y: 0 }, data: { video: { md5: first.md5, ext: "webm" } } }],
    },
  ]);
  writeManifests(dirs, WF, { video: [first, second] });
  clips = { first, second };
}

/**
 * A clip with a sound track (which the web view plays on its own only when allowed to) and a video
 * node that shows it.
 */
function seedWithSound(dirs) {
  const made = path.join(dirs.root, "made");
  fs.mkdirSync(made);
  const clip = makeMedia(made, "sound.webm", "testsrc=size=160x90:rate=10:duration=20", [
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=20"],
    ...["-c:v", "libvpx", "-b:v", "200k", "-c:a", "libvorbis", "-shortest"],
  ]);
  const stored = storeMedia(dirs, WF, "video", clip, "sound.webm");
  seedWorkflows(dirs, [
    {
      id: WF,
      name: "工作流 1",
      nodes: [{ id: "s", type: "video", position: { x: 0, y: 0 }, data: { video: { md5: stored.md5, ext: "webm" } } }],
    },
  ]);
  writeManifests(dirs, WF, { video: [stored] });
}

/** The exit reports the main window has heard, once there is one. */
function exitReports(driver) {
  return eventually(async () => {
    const got = await driver.executeScript("return window.__exits");
    return got.length > 0 && got;
  }, "the exit report");
}

async function recordExits(driver) {
  await driver.executeScript(`
    window.__exits = [];
    window.__PARVEL__.listen("fullscreen-video-exit", (e) => window.__exits.push(e.payload));`);
}

/** Opens the library on its videos; answers the tile of the named clip. */
async function videoTile(driver, name) {
  await (await driver.findElement(By.css('.canvas-left-toolbar button[aria-label="资产库"]'))).click();
  const kinds = await eventually(async () => (await driver.findElements(By.css('[aria-label="素材类型"]')))[0], "the library");
  await (await kinds.findElement(By.xpath(".//button[text()='视频']"))).click();
  return eventually(async () => (await driver.findElements(By.css(`.asset-library [title="${name}"]`)))[0], `the tile of ${name}`);
}

/** The player's video as the page shows it. */
const playerVideo = (driver) =>
  driver.executeScript(`
    const video = document.querySelector(".fullscreen-player video");
    return video && {
      src: video.getAttribute("src"),
      time: video.currentTime,
      paused: video.paused,
      muted: video.muted,
      ready: document.querySelector(".fullscreen-player").hasAttribute("data-player-ready"),
      bar: !!document.querySelector('[data-player-bar="fullscreen"]'),
    };`);

/** The video node's element as loading left it. */
const nodeVideo = (driver) =>
  driver.executeScript(`
    const video = document.querySelector(".video-node__video");
    return video && {
      src: video.getAttribute("src"),
      preload: video.getAttribute("preload"),
      readyState: video.readyState,
      networkState: video.networkState,
      error: video.error?.code ?? null,
      size: [video.videoWidth, video.videoHeight],
    };`);

/** Waits until the player's video passes the check; answers its state. */
function playerVideoWhen(driver, check, what) {
  return eventually(async () => {
    const video = await playerVideo(driver);
    return video && check(video) && video;
  }, what);
}

const json = (answer) => JSON.parse(answer.text);

appTest(
  "a stored video opened from the asset library plays from its start, Space taps toggle it, and closing changes no node",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await recordExits(driver);
    // The node writes its size once the clip's metadata loads (160×90 shown at 0.8); the snapshot
    // waits for it so that only the player could change the node afterwards.
    const nodesBefore = await eventually(async () => {
      const nodes = await storeState(driver, "state.nodes");
      const { width, height } = nodes.find((node) => node.id === "v").data;
      return width === 128 && height === 72 && nodes;
    }, "the video node's size from its metadata").catch(async (error) => {
      // Which step never came: the source, the metadata or the size.
      throw new Error(`${error.message}; the node's video: ${JSON.stringify(await nodeVideo(driver).catch(() => "unknown"))}`);
    });

    await (await videoTile(driver, "first")).click();
    assert.deepEqual(
      (({ start_time, autoplay, owner_label }) => ({ start_time, autoplay, owner_label }))(json(await call(driver, "get_fullscreen_video"))),
      { start_time: 0, autoplay: true, owner_label: "main" },
    );
    await eventually(async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
    await switchToLabel(driver, PLAYER);
    const playing = await playerVideoWhen(driver, (v) => v.ready && !v.paused && v.time > 0.3, "the clip playing");
    assert.match(playing.src, /\.webm$/);
    // The bar shows while the mouse moves (it rests after 5 s).
    await driver.actions().move({ origin: await driver.findElement(By.css(".fullscreen-player video")) }).perform();
    await playerVideoWhen(driver, (v) => v.bar, "the bar");

    // A tap pauses and the next plays; a held Space is no tap.
    await driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
    await playerVideoWhen(driver, (v) => v.paused, "paused by a tap");
    await driver.actions().keyDown(Key.SPACE).pause(400).keyUp(Key.SPACE).perform();
    assert.equal((await playerVideo(driver)).paused, true, "a held Space leaves it paused");
    await driver.actions().keyDown(Key.SPACE).keyUp(Key.SPACE).perform();
    await playerVideoWhen(driver, (v) => !v.paused, "playing again after a tap");

    await closingInput(driver.actions().sendKeys(Key.ESCAPE).perform());
    await switchToLabel(driver, "main");
    const exits = await exitReports(driver);
    assert.equal(exits.length, 1);
    assert.equal(exits[0].playing, true);
    assert.ok(exits[0].current_time > 0.3, `closed at ${exits[0].current_time}`);
    assert.deepEqual(await storeState(driver, "state.nodes"), nodesBefore);
  },
  { prepare: seed },
);

appTest(
  "a second video opened while the player is open reuses its window and starts at its own time",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await recordExits(driver);
    await (await videoTile(driver, "first")).click();
    await eventually(async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
    await switchToLabel(driver, PLAYER);
    const first = await playerVideoWhen(driver, (v) => v.ready && !v.paused, "the first clip playing");
    // The second clip's address is the first's with its stored name (a tile holds no video until played).
    const secondUrl = first.src.replace(clips.first.md5, clips.second.md5);
    assert.notEqual(secondUrl, first.src);

    await switchToLabel(driver, "main");
    const opened = json(await call(driver, "open_fullscreen_window", { url: secondUrl, startTime: 4, autoplay: false, ownerLabel: "main" }));
    assert.match(opened, /^已存在→聚焦 /);
    assert.equal((await windowLabels(driver)).filter((label) => label === PLAYER).length, 1);

    await switchToLabel(driver, PLAYER);
    const second = await playerVideoWhen(driver, (v) => v.src === secondUrl && v.ready, "the second clip");
    assert.ok(Math.abs(second.time - 4) < 0.2, `starts at ${second.time}`);
    assert.equal(second.paused, true);

    // The bar's fullscreen button closes the player with its time; a mouse movement shows the bar.
    await driver.actions().move({ origin: await driver.findElement(By.css(".fullscreen-player video")) }).perform();
    const exitButton = await eventually(async () => (await driver.findElements(By.css("[data-player-fullscreen]")))[0], "the bar");
    assert.equal(await exitButton.getAttribute("aria-label"), "退出全屏");
    await closingInput(exitButton.click());
    await switchToLabel(driver, "main");
    const exits = await exitReports(driver);
    assert.equal(exits[0].playing, false);
    assert.ok(Math.abs(exits[0].current_time - 4) < 0.2, `closed at ${exits[0].current_time}`);
  },
  { prepare: seed },
);

appTest(
  "keys pressed as soon as the player window takes the keyboard are taken: a Space tap pauses, an Escape closes",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await recordExits(driver);
    await (await videoTile(driver, "first")).click();
    // The keys go where a user's would: to the window that has the keyboard, the moment it has it.
    await eventually(() => activeWindowName().includes("全屏窗口"), "the player window to take the keyboard");
    execFileSync("xdotool", ["key", "space", "Escape"]);
    const exits = await exitReports(driver);
    assert.equal(exits.length, 1);
    assert.equal(exits[0].playing, false, "paused by the Space tap");
    await eventually(async () => !(await windowLabels(driver)).includes(PLAYER), "the player to go");
  },
  { prepare: seed },
);

appTest(
  "a clip with sound opened from the library plays in the player with its sound",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await (await videoTile(driver, "sound")).click();
    await eventually(async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
    await switchToLabel(driver, PLAYER);
    const playing = await playerVideoWhen(driver, (v) => v.ready && !v.paused && v.time > 0.3, "the clip playing");
    assert.equal(playing.muted, false);
    await driver.actions().move({ origin: await driver.findElement(By.css(".fullscreen-player video")) }).perform();
    await playerVideoWhen(driver, (v) => v.bar, "the bar");
    await screenshotWhenPainted(driver, "player-clip-with-sound");
  },
  { prepare: seedWithSound },
);

appTest(
  "a playing clip with sound opened in the player from its node plays on there from the node's time",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await recordExits(driver);
    const bar = await showBar(driver, "s");
    await (await bar.findElement(By.css("[data-player-play]"))).click();
    await eventually(() => driver.executeScript(`const v = ${videoOf("s")}; return !v.paused && v.currentTime > 1;`), "the node playing past 1 s");
    await (await bar.findElement(By.css("[data-player-fullscreen]"))).click();
    await eventually(async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
    const session = json(await call(driver, "get_fullscreen_video"));
    assert.equal(session.autoplay, true);
    assert.ok(session.start_time > 1, `opened at ${session.start_time}`);

    await switchToLabel(driver, PLAYER);
    const playing = await playerVideoWhen(driver, (v) => v.ready && !v.paused && v.time > session.start_time, "the clip playing on");
    assert.equal(playing.muted, false);
    await closingInput(driver.actions().sendKeys(Key.ESCAPE).perform());
    await switchToLabel(driver, "main");
    const [exit] = await exitReports(driver);
    assert.equal(exit.playing, true);
    await eventually(
      () => driver.executeScript(`const v = ${videoOf("s")}; return !v.paused && v.currentTime >= ${exit.current_time};`),
      "the node playing on from the player's time",
    );
  },
  { prepare: seedWithSound },
);
