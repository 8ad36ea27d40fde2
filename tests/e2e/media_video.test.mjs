import assert from "node:assert/strict";
import { By, Key } from "selenium-webdriver";
import { actUntil, appTest, closingInput, eventually } from "./support/app.mjs";
import { canvasReady, seedWorkflows, shownViewport, storeState } from "./support/canvasView.mjs";
import { makeMedia, storeMedia, writeManifests } from "./support/canvas_media.mjs";
import { switchToLabel, windowLabels } from "./support/windows.mjs";
import { loadedVideo, nodeLabelled, nodesDrawnApart, showBar, videoOf } from "./support/video_nodes.mjs";

const WF = "wf-1700000000000";
const PLAYER = "fullscreen-window";
const LONG = "video-long";
const SHORT = "video-short";

// A 50 s picture-only clip (a video without sound may start playing without a user's gesture) and a
// 10 s clip with a sound track, both stored as clip.webm.
function prepare(dirs) {
  const long = makeMedia(dirs.root, "long.webm", "testsrc=size=640x360:rate=10:duration=50", ["-c:v", "libvpx", "-b:v", "200k"]);
  const short = makeMedia(dirs.root, "short.webm", "testsrc=size=640x360:rate=10:duration=10", [
    ...["-f", "lavfi", "-i", "sine=frequency=440:duration=10"],
    ...["-c:v", "libvpx", "-b:v", "200k", "-c:a", "libvorbis", "-shortest"],
  ]);
  const node = (id, media, y) => ({ id, type: "video", position: { x: 40, y }, data: { label: "", prompt: "海边", video: { md5: media.md5, ext: media.ext } } });
  const longEntry = storeMedia(dirs, WF, "video", long, "clip.webm");
  const shortEntry = storeMedia(dirs, WF, "video", short, "clip.webm");
  seedWorkflows(dirs, [{ id: WF, name: "视频", nodes: [node(LONG, longEntry, 40), node(SHORT, shortEntry, 420)] }]);
  writeManifests(dirs, WF, { video: [longEntry, shortEntry] });
}

const playback = (driver, script) =>
  driver.executeScript(`const v = ${script}; return v && { time: v.currentTime, paused: v.paused, src: v.getAttribute("src") };`);

async function inPlayer(driver) {
  await eventually(async () => {
    try {
      await switchToLabel(driver, PLAYER);
      return true;
    } catch {
      return false;
    }
  }, "the player window");
  await eventually(() => driver.executeScript("const v = document.querySelector('video'); return !!v && v.readyState >= 2;"), "the player's video");
}

appTest(
  "a node's video opened in the player carries on from where the player stopped",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    const main = await driver.getWindowHandle();
    const video = await loadedVideo(driver, LONG);

    // Playing at 12.5 s, opened by a double-click: the player starts there and plays.
    await actUntil(
      async () => {
        await driver.executeScript(`const v = ${videoOf(LONG)}; v.currentTime = 12.5; return v.play();`);
        await driver.actions().doubleClick(video).perform();
      },
      async () => (await windowLabels(driver)).includes(PLAYER),
      "the player window",
    );
    await inPlayer(driver);
    const started = await eventually(async () => {
      const shown = await playback(driver, "document.querySelector('video')");
      return !shown.paused && shown;
    }, "the player playing");
    assert.ok(started.time >= 12.4 && started.time < 16, `started at ${started.time}`);

    // Closed at 40 s while playing: the node is at 40 s and plays.
    await driver.executeScript("document.querySelector('video').currentTime = 40;");
    await eventually(async () => (await playback(driver, "document.querySelector('video')")).time >= 40, "the player at 40 s");
    await closingInput(driver.actions().sendKeys(Key.ESCAPE).perform());
    await driver.switchTo().window(main);
    const resumed = await eventually(async () => {
      const shown = await playback(driver, videoOf(LONG));
      return shown.time >= 40 && !shown.paused && shown;
    }, "the node playing from 40 s");
    assert.ok(resumed.time < 44, `resumed at ${resumed.time}`);

    // Paused, opened again and closed with Escape: the node is paused at the player's time.
    await driver.executeScript(`${videoOf(LONG)}.pause();`);
    await actUntil(() => driver.actions().doubleClick(video).perform(), async () => (await windowLabels(driver)).includes(PLAYER), "the player window");
    await inPlayer(driver);
    const shownPaused = await playback(driver, "document.querySelector('video')");
    assert.equal(shownPaused.paused, true);
    await driver.executeScript("document.querySelector('video').currentTime = 33.3;");
    await eventually(async () => Math.abs((await playback(driver, "document.querySelector('video')")).time - 33.3) < 0.05, "the player at 33.3 s");
    await closingInput(driver.actions().sendKeys(Key.ESCAPE).perform());
    await driver.switchTo().window(main);
    await eventually(async () => {
      const shown = await playback(driver, videoOf(LONG));
      return shown.paused && Math.abs(shown.time - 33.3) < 0.05;
    }, "the node paused at 33.3 s");
  },
  { prepare },
);

appTest(
  "the last frame, a trimmed segment and the sound track become linked nodes right of their video",
  async ({ driver }) => {
    await canvasReady(driver, WF);

    // 0:05 to 0:12 of the 50 s clip (first: a right click leaves the driver's pointer in a state where a press is no pointerdown): trim mode opens at the position, the end thumb is dragged to 12.5 s.
    await loadedVideo(driver, LONG);
    await driver.executeScript(`${videoOf(LONG)}.currentTime = 5;`);
    const longBar = await showBar(driver, LONG);
    await longBar.findElement(By.css("[data-player-trim]")).click();
    const track = await driver.executeScript(
      `const r = document.querySelector('.react-flow__node[data-id="${LONG}"] [data-player-progress]').getBoundingClientRect();
       return { left: r.left, width: r.width, y: Math.round(r.top + r.height / 2) };`,
    );
    await driver
      .actions()
      .move({ x: Math.floor(track.left + track.width - 1), y: track.y })
      .press()
      .move({ x: Math.round(track.left + (track.width * 12.5) / 50), y: track.y, duration: 200 })
      .release()
      .perform();
    await longBar.findElement(By.css("[data-player-save-segment]")).click();
    await eventually(() => nodeLabelled(driver, "clip_裁剪_0-05-0-12"), "the segment's node");

    // The last frame of the 10 s clip, from the bar's frame-grab menu.
    const bar = await showBar(driver, SHORT);
    await driver.actions().move({ origin: await bar.findElement(By.css("[data-player-frame-grab]")) }).perform();
    const last = await eventually(async () => (await bar.findElements(By.css('[data-frame-grab="last"]')))[0], "the frame-grab menu");
    await last.click();
    await eventually(() => nodeLabelled(driver, "clip_尾帧_0-09"), "the last frame's node");

    // Its sound track, from the node menu.
    await driver.actions().contextClick(await driver.findElement(By.css(`.react-flow__node[data-id="${SHORT}"] video`))).perform();
    await (await eventually(async () => (await driver.findElements(By.xpath('//button[@role="menuitem" and text()="提取音频"]')))[0], "the node menu")).click();
    await eventually(() => nodeLabelled(driver, "clip_音频"), "the sound track's node");

    const { nodes, edges } = await storeState(driver, "({ nodes: state.nodes, edges: state.edges })");
    const byId = new Map(nodes.map((n) => [n.id, n]));
    // The first node from a video takes the spot right of it, level with it; the next one from the
    // same video goes below the first.
    const expectations = [
      ["clip_尾帧_0-09", SHORT, "image", "level"],
      ["clip_音频", SHORT, "audio", "below"],
      ["clip_裁剪_0-05-0-12", LONG, "video", "level"],
    ];
    const sizeOf = (n) => ({ width: n.measured?.width ?? n.data.width, height: n.measured?.height ?? n.data.height });
    for (const [label, sourceId, type, where] of expectations) {
      const made = nodes.find((n) => n.data.label === label);
      const source = byId.get(sourceId);
      assert.equal(made.type, type, label);
      assert.equal(made.position.x, source.position.x + sizeOf(source).width + 40, label);
      if (where === "level") assert.equal(made.position.y, source.position.y, label);
      else assert.ok(made.position.y > source.position.y, `${label} below the spot`);
      assert.ok(made.data[type]?.md5, `${label} names its stored file`);
      assert.equal(made.data.prompt, "海边");
      assert.equal(edges.filter((e) => e.source === sourceId && e.target === made.id && e.type === "animated").length, 1, `${label} is linked`);
    }
    await nodesDrawnApart(driver, nodes.length);
  },
  { prepare },
);

/** A wheel notch down over the element, as the pointer resting on it turns the wheel. */
const wheelOver = (driver, selector) =>
  driver.executeScript(`
    const target = document.querySelector(${JSON.stringify(selector)});
    const { left, top, width, height } = target.getBoundingClientRect();
    target.dispatchEvent(new WheelEvent("wheel", {
      deltaY: 100, deltaMode: 0, clientX: left + width / 2, clientY: top + height / 2, bubbles: true, cancelable: true, view: window,
    }));`);

appTest(
  "the wheel over a video's player bar pans the canvas, and over its volume control sets the volume",
  async ({ driver }) => {
    await canvasReady(driver, WF);
    await showBar(driver, LONG);
    const node = `.react-flow__node[data-id="${LONG}"]`;
    const before = await shownViewport(driver);
    await wheelOver(driver, `${node} [data-player-progress]`);
    const panned = await eventually(async () => {
      const shown = await shownViewport(driver);
      return shown.y !== before.y && shown;
    }, "the canvas panned");

    await driver.actions().move({ origin: await driver.findElement(By.css(`${node} [data-player-mute]`)) }).perform();
    await eventually(async () => (await driver.findElements(By.css(`${node} [data-player-volume]`))).length > 0, "the volume slider");
    await wheelOver(driver, `${node} .player-bar__volume`);
    await eventually(() => driver.executeScript(`return ${videoOf(LONG)}.volume < 1;`), "the volume lowered");
    assert.deepEqual(await shownViewport(driver), panned);
  },
  { prepare },
);
