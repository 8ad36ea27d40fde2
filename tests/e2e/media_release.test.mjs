// Media elements the page stops drawing give back their decoding: the web process's media pipelines
// end once video and audio nodes leave the view, and a video the player no longer shows leaves none;
// the web process's malloc gives their frame buffers back, whatever malloc settings the user has.
import assert from "node:assert/strict";
import fs from "node:fs";
import { By } from "selenium-webdriver";
import { appTest, call, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { appProcesses, mediaThreads } from "./support/web_processes.mjs";
import { switchToLabel } from "./support/windows.mjs";

const WF = "wf-1700000000000";
const PLAYER = "fullscreen-window";
const CLIPS = ["clip-a", "clip-b", "clip-c"];

/** Three short clips side by side, and an audio node below them. */
function prepare(dirs) {
  const entries = CLIPS.map((name, at) =>
    storeMedia(dirs, WF, "video", makeMedia(dirs.root, `${name}.webm`, `testsrc=size=320x180:rate=10:duration=${4 + at}`, ["-c:v", "libvpx", "-b:v", "200k"])),
  );
  const tune = storeMedia(dirs, WF, "audio", makeMedia(dirs.root, "tune.ogg", "sine=frequency=440:duration=20", ["-c:a", "libvorbis"]));
  const nodes = [
    ...entries.map((entry, at) => ({ id: CLIPS[at], type: "video", position: { x: at * 480, y: 0 }, data: { label: "", video: { md5: entry.md5, ext: entry.ext } } })),
    { id: "tune", type: "audio", position: { x: 0, y: 260 }, data: { label: "", audio: { md5: tune.md5, ext: tune.ext } } },
  ];
  seedWorkflows(dirs, [{ id: WF, name: "媒体", nodes }]);
  writeManifests(dirs, WF, { video: entries, audio: [tune] });
}

/** The main window's web process. */
const mainWebProcess = (app) => appProcesses(app.pid()).webs[0];

const CLIPS_LOADED = `
  const videos = [...document.querySelectorAll(".video-node__video")];
  return videos.length === ${CLIPS.length} && videos.every((video) => video.hasAttribute("src") && video.readyState >= 1);`;

/** Pans far away from every node with one wheel event, and waits until none is drawn. */
async function panAway(driver) {
  await driver.executeScript(`
    const pane = document.querySelector(".react-flow__pane");
    pane.dispatchEvent(new WheelEvent("wheel", { deltaX: 0, deltaY: 40000, deltaMode: 0, bubbles: true, cancelable: true, view: window }));`);
  await eventually(async () => (await driver.findElements(By.css(".react-flow__node"))).length === 0, "no node drawn");
}

/** Pans back by the same wheel, and waits until the node is drawn again. */
async function panBack(driver, nodeId) {
  await driver.executeScript(`
    const pane = document.querySelector(".react-flow__pane");
    pane.dispatchEvent(new WheelEvent("wheel", { deltaX: 0, deltaY: -40000, deltaMode: 0, bubbles: true, cancelable: true, view: window }));`);
  await eventually(async () => (await driver.findElements(By.css(`.react-flow__node[data-id="${nodeId}"]`))).length === 1, `${nodeId} drawn again`);
}

/** The playback of the media elements in the page, wherever they are. */
const mediaPlayback = (driver, selector) =>
  driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((m) => ({ time: m.currentTime, paused: m.paused, src: m.getAttribute("src") }));`,
    selector,
  );

/** Plays the audio node's file and pauses it again: its element keeps the file. */
async function playOnce(driver) {
  const button = await driver.findElement(By.css('.react-flow__node[data-id="tune"] .audio-node__play'));
  await button.click();
  await eventually(async () => (await button.getText()) === "暂停", "the audio playing");
  await button.click();
  await eventually(async () => (await button.getText()) === "播放", "the audio paused");
}

appTest(
  "video nodes and a played audio node panned out of the view end their media pipelines",
  async (app) => {
    const { driver } = app;
    await canvasReady(driver, WF);
    await eventually(() => driver.executeScript(CLIPS_LOADED), "the clips' metadata");
    await playOnce(driver);
    const web = mainWebProcess(app);
    // A paused element that holds its source keeps its pipeline: what the check below sees go.
    await eventually(() => mediaThreads(web) > 0, "the pipelines of the loaded media");

    await panAway(driver);
    await eventually(() => mediaThreads(web) === 0, "the pipelines ended");
  },
  { prepare },
);

appTest(
  "a playing audio node panned out of the view plays on, and comes back playing later in its file",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const button = await driver.findElement(By.css('.react-flow__node[data-id="tune"] .audio-node__play'));
    await button.click();
    await eventually(async () => (await mediaPlayback(driver, "audio")).some((m) => !m.paused && m.time > 0.5), "the audio playing");

    await panAway(driver);
    const away = await eventually(async () => {
      const [sound] = await mediaPlayback(driver, "audio");
      return sound && !sound.paused && sound.time > 2 && sound;
    }, "the audio playing on out of view");

    await panBack(driver, "tune");
    const back = await eventually(async () => {
      const [sound] = await mediaPlayback(driver, ".react-flow__node audio");
      const label = await driver.findElement(By.css('.react-flow__node[data-id="tune"] .audio-node__play')).getText();
      return sound && !sound.paused && sound.time > away.time && label === "暂停" && sound;
    }, "the node drawn playing on");
    assert.equal((await mediaPlayback(driver, "audio")).length, 1, `one audio element: ${JSON.stringify(back)}`);
  },
  { prepare },
);

appTest(
  "a paused video node panned out of the view lets go of its file and comes back where it stood",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await eventually(() => driver.executeScript(CLIPS_LOADED), "the clips' metadata");
    await driver.executeScript(`document.querySelector('.react-flow__node[data-id="clip-c"] video').currentTime = 3.5;`);
    await eventually(async () => {
      const shown = await driver.executeScript(`return document.querySelector('.react-flow__node[data-id="clip-c"] video').currentTime;`);
      return Math.abs(shown - 3.5) < 0.05;
    }, "the clip at 3.5 s");

    await panAway(driver);
    assert.deepEqual(await mediaPlayback(driver, "video"), [], "no element kept");
    await panBack(driver, "clip-c");
    await eventually(async () => {
      const [clip] = await mediaPlayback(driver, '.react-flow__node[data-id="clip-c"] video');
      return clip && clip.paused && clip.src !== null && Math.abs(clip.time - 3.5) < 0.05;
    }, "the clip back at 3.5 s with its file");
  },
  { prepare },
);

/** One stored clip and an empty canvas: nothing but the player loads media. */
function prepareClip(dirs) {
  const clip = storeMedia(dirs, WF, "video", makeMedia(dirs.root, "clip.webm", "testsrc=size=320x180:rate=10:duration=4", ["-c:v", "libvpx", "-b:v", "200k"]));
  seedWorkflows(dirs, [{ id: WF, name: "空白", nodes: [] }]);
  writeManifests(dirs, WF, { video: [clip] });
  dirs.clipUrl = `asset://localhost/${encodeURIComponent(clip.path)}`;
}

/** The pipeline threads of every web process of the application. */
const allMediaThreads = (app) => appProcesses(app.pid()).webs.reduce((sum, web) => sum + mediaThreads(web), 0);

appTest(
  "a video opened into the open player replaces the one it showed, pipeline and all",
  async (app) => {
    const { driver, dirs } = app;
    await canvasReady(driver, WF);
    const main = await driver.getWindowHandle();
    const session = { url: dirs.clipUrl, startTime: 0, autoplay: false, ownerLabel: "main" };
    // Loaded whole and paused at its start: its pipeline holds still.
    const loaded = "const v = document.querySelector('.fullscreen-player video'); return !!v && v.readyState >= 3 && v.networkState === 1;";

    const opened = await call(driver, "open_fullscreen_window", session);
    assert.equal(opened.status, 200, opened.text);
    await eventually(() => switchToLabel(driver, PLAYER).then(() => true, () => false), "the player's page");
    await eventually(() => driver.executeScript(loaded), "the player's video loaded");
    const one = await eventually(() => allMediaThreads(app), "the player's pipeline");

    // The same clip again, twice, into the open window: each time the page shows a new element.
    for (let again = 0; again < 2; again++) {
      await driver.switchTo().window(main);
      const reused = await call(driver, "open_fullscreen_window", session);
      assert.match(JSON.parse(reused.text), /^已存在→聚焦 /);
      await switchToLabel(driver, PLAYER);
      await eventually(() => driver.executeScript(loaded), "the player's video loaded again");
    }
    await eventually(() => allMediaThreads(app) <= one, `no more pipeline threads than one video's (${one})`);
  },
  { prepare: prepareClip },
);

appTest(
  "the user's own GLIBC_TUNABLES reaches the web process as the user wrote it, the malloc threshold beside it",
  async (app) => {
    const web = await eventually(() => mainWebProcess(app), "the web process");
    const environment = fs.readFileSync(`/proc/${web}/environ`, "utf8").split("\0");
    const malloc = environment.filter((entry) => /^GLIBC_TUNABLES=|^MALLOC_|^glibc\./.test(entry));
    assert.ok(malloc.includes("GLIBC_TUNABLES=glibc.malloc.arena_max=2"), `the web process's malloc settings: ${malloc.join(" ")}`);
    assert.ok(malloc.includes("MALLOC_MMAP_THRESHOLD_=131072"), `the web process's malloc settings: ${malloc.join(" ")}`);
  },
  { env: { GLIBC_TUNABLES: "glibc.malloc.arena_max=2" } },
);
