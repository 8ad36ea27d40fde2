// The media memory benchmark: the real application under Xvfb through WebKitWebDriver, on the media
// canvas benchmark's workflow (large pictures, full-HD clips, a long audio). Prints the resident
// memory (VmRSS and PSS) of the application, web and network processes at four moments: opened;
// after every media node was shown in detail at zoom 1, screen by screen; 30 s after returning to
// the opening view; 30 s after fitting the whole canvas (zoom 10 %); beside an empty workflow taken
// through the same steps in the same run. Also where the web process's memory sits, and its peak
// during the pan. Then the same for a workflow of many audio nodes, each shown and played once,
// the web processes before and after a clip is opened in the player and closed 20 times, the
// asset library's video tab scrolled through its clips, the tiles at its end each played by the
// pointer resting on it, and the tab closed, and 30 clips shown at zoom 1 and each played about a
// second, measured once back at the opening view.
// Targets are printed, never asserted.
import { actUntil, appPids, call, closingInput, eventually } from "../../tests/e2e/support/app.mjs";
import { closeLibrary, openLibraryAt, playTilesInView, scrollThroughTiles } from "../../tests/e2e/support/asset_library.mjs";
import { switchToLabel } from "../../tests/e2e/support/windows.mjs";
import { openFromCard, step, withCanvasApp } from "../canvas/driving.mjs";
import { gridCell } from "../canvas/workflows.mjs";
import { appProcesses, mediaThreads, mib, peakWhile, residentOf, whereMemorySits } from "../support/memory.mjs";
import { AUDIO_NODE, CLIPS, CLIP_SIZE, PICTURES, PICTURE_SIZE, seedMediaWorkflow } from "../media_canvas/media.mjs";
import { AUDIOS, storeAudioWorkflow } from "./audio.mjs";
import { AUDIOS_IN_VIEW, CENTRED_ON, GO_TO, PLAY_NODE_VIDEO, SCREEN_DRAWN, SHOWN_COUNTS, SHOWN_VIEWPORT, VIDEO_ELEMENTS } from "./page.mjs";

const PEAK_TARGET_MB = 1200;
const RETURNED_TARGET_MB = 800;
/** What the library's open video tab may add to the web process with its tab closed. */
const LIBRARY_TARGET_MB = 300;
/** How far above the empty workflow's the web process may stay once the played clips are out of view. */
const PLAYED_TARGET_MB = 250;
const PLAYED_CLIPS = 30;
const PLAYED_SECONDS = 1;
const QUIET_MS = 30_000;
const OPEN_SETTLE_MS = 3000;
const SCREEN_LIMIT_MS = 20_000;
const PLAY_LIMIT_MS = 10_000;
const PLAYER_ROUNDS = 20;
const PLAYER = "fullscreen-window";
const ESCAPE = "\uE00C";
/** A node's box for the screens to visit: the largest a media node is drawn. */
const NODE_BOX = { width: 900, height: 700 };

const EMPTY = { id: "wf-1700000000001", name: "空白画布", nodes: [], edges: [] };
const MEDIA = { id: "wf-1700000000250", name: "媒体画布" };
const AUDIO = { id: "wf-1700000000030", name: "音频画布", nodes: [], edges: [] };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The media workflow's node boxes, from where the seed puts them. */
function mediaBoxes() {
  const grid = Array.from({ length: PICTURES + CLIPS }, (_, at) => gridCell(at));
  return [...grid, AUDIO_NODE.position].map(({ x, y }) => ({ x, y, ...NODE_BOX }));
}

/** Translations at zoom 1 that show every screen of the pane holding part of a box, row by row, each row the other way. */
function screensOver(boxes, pane) {
  const minX = Math.min(...boxes.map((b) => b.x)), minY = Math.min(...boxes.map((b) => b.y));
  const maxX = Math.max(...boxes.map((b) => b.x + b.width)), maxY = Math.max(...boxes.map((b) => b.y + b.height));
  const columns = Math.ceil((maxX - minX) / pane.width), rows = Math.ceil((maxY - minY) / pane.height);
  const screens = [];
  for (let row = 0; row < rows; row++) {
    for (let at = 0; at < columns; at++) {
      const column = row % 2 ? columns - 1 - at : at;
      const left = minX + column * pane.width, top = minY + row * pane.height;
      const holds = boxes.some((b) => b.x < left + pane.width && b.x + b.width > left && b.y < top + pane.height && b.y + b.height > top);
      if (holds) screens.push({ x: -left, y: -top, zoom: 1 });
    }
  }
  return screens;
}

/** The processes' memory now; a player window's web process counts among `others`. */
function snapshot(appPid) {
  const pids = appProcesses(appPid);
  const [web, ...others] = pids.webs;
  return {
    app: residentOf(pids.app),
    web: residentOf(web),
    others: others.map(residentOf).filter(Boolean),
    network: pids.network ? residentOf(pids.network) : null,
    sits: whereMemorySits(web),
    mediaThreads: mediaThreads(web),
  };
}

const pair = (figures) => (figures ? `${mib(figures.rss)} (PSS ${mib(figures.pss)})` : "-");

function sitsText(sits) {
  if (!sits) return "";
  const { heap, arenas, anonymous, files, shared, other, largest } = sits;
  const big = largest.map((m) => `${mib(m.mib)} of ${mib(m.sizeMib)}`).join(", ");
  return `heap ${mib(heap)}, malloc arenas ${mib(arenas)}, other anonymous ${mib(anonymous)}, files ${mib(files)}, shared ${mib(shared)}, rest ${mib(other)}; largest anonymous: ${big}`;
}

function printMoment(label, taken, baseline, baselineName = "empty") {
  const against = baseline ? ` [${baselineName}: ${mib(baseline.web.rss)}]` : "";
  const others = taken.others.length ? `, ${taken.others.length} more web process(es) ${taken.others.map(pair).join(", ")}` : "";
  console.log(`${label}: web ${pair(taken.web)}${against}, application ${pair(taken.app)}, network ${pair(taken.network)}${others}`);
  console.log(`   web process: ${sitsText(taken.sits)}; ${taken.mediaThreads} media pipeline threads`);
}

/** The viewport each workflow opened at, by id. */
const openingViews = new Map();

/** Opens the media workflow unless the main window shows it already. */
async function showMedia(driver) {
  if (await driver.executeScript(`return !!document.querySelector('.canvas-view[data-canvas-workflow="${MEDIA.id}"]')`)) return;
  await step(`opening ${MEDIA.name}`, () => openFromCard(driver, MEDIA));
  await driver.executeAsyncScript(SCREEN_DRAWN, SCREEN_LIMIT_MS);
  openingViews.set(MEDIA.id, JSON.parse(await driver.executeScript(SHOWN_VIEWPORT)));
}

async function goTo(driver, viewport) {
  await driver.executeAsyncScript(GO_TO, viewport);
}

/**
 * Opened, panned over every screen at zoom 1 (`onScreen` runs on each once it is drawn), back at the
 * opening view, fitted: the four moments.
 */
async function fourMoments(driver, appPid, workflow, screens, onScreen = async () => {}) {
  const moments = {};
  await step(`opening ${workflow.name}`, () => openFromCard(driver, workflow));
  await driver.executeAsyncScript(SCREEN_DRAWN, SCREEN_LIMIT_MS);
  await sleep(OPEN_SETTLE_MS);
  moments.opened = snapshot(appPid);
  const opening = JSON.parse(await driver.executeScript(SHOWN_VIEWPORT));
  openingViews.set(workflow.id, opening);

  const began = Date.now();
  let slowScreens = 0;
  const { peak } = await peakWhile(appProcesses(appPid).webs[0], async () => {
    for (const screen of screens) {
      await goTo(driver, screen);
      const drawn = JSON.parse(await driver.executeAsyncScript(SCREEN_DRAWN, SCREEN_LIMIT_MS));
      if (drawn.waiting > 0) slowScreens++;
      await onScreen();
    }
  });
  moments.panned = { ...snapshot(appPid), peak, seconds: (Date.now() - began) / 1000, slowScreens };
  moments.shown = JSON.parse(await driver.executeScript(SHOWN_COUNTS));

  await goTo(driver, opening);
  await sleep(QUIET_MS);
  moments.returned = { ...snapshot(appPid), elements: JSON.parse(await driver.executeScript(VIDEO_ELEMENTS)) };

  await driver.findElement({ css: '[aria-label="缩放选项"]' }).click();
  await sleep(QUIET_MS);
  moments.fitted = { ...snapshot(appPid), elements: JSON.parse(await driver.executeScript(VIDEO_ELEMENTS)) };
  return moments;
}

/** Whether the player window is shown, asked from the main window. */
async function playerVisible(driver) {
  const answer = await call(driver, "plugin:window|is_visible", { label: PLAYER });
  return answer.status === 200 && JSON.parse(answer.text) === true;
}

/**
 * Opens the first clip's node in the player with a double-click and closes the player with Escape,
 * `rounds` times, each close awaited as the owner's exit report.
 */
async function playerRounds(driver, appPid, rounds) {
  const cell = gridCell(PICTURES);
  await goTo(driver, { x: 200 - cell.x, y: 150 - cell.y, zoom: 1 });
  await driver.executeAsyncScript(SCREEN_DRAWN, SCREEN_LIMIT_MS);
  await sleep(OPEN_SETTLE_MS);
  await driver.executeScript(`window.__exits = 0; window.__PARVEL__.listen("fullscreen-video-exit", () => window.__exits++);`);
  const before = snapshot(appPid);
  const main = await driver.getWindowHandle();
  const clip = { css: '.react-flow__node[data-id="video-0"] video' };
  for (let round = 0; round < rounds; round++) {
    await step(`player round ${round + 1}`, async () => {
      await actUntil(async () => driver.actions().doubleClick(await driver.findElement(clip)).perform(), () => playerVisible(driver), "the player window");
      const inPlayer = () => switchToLabel(driver, PLAYER).then(() => true, () => false);
      await eventually(inPlayer, "the player's page");
      await eventually(() => driver.executeScript("const v = document.querySelector('.fullscreen-player video'); return !!v && v.readyState >= 2;"), "the player's video");
      // A busy machine may drop the key: it is given again while the owner has no report.
      await actUntil(
        async () => {
          if (await inPlayer()) await closingInput(driver.actions().sendKeys(ESCAPE).perform());
          await driver.switchTo().window(main);
        },
        async () => (await driver.executeScript("return window.__exits")) > round,
        "the player's exit report",
      );
      await eventually(async () => !(await playerVisible(driver)), "the player hidden");
    });
  }
  await sleep(QUIET_MS);
  return { before, after: snapshot(appPid) };
}

function printFourMoments(title, moments, empty) {
  printMoment(`${title} opened`, moments.opened, empty.opened);
  console.log(`web process peak during the pan: ${mib(moments.panned.peak)} [empty: ${mib(empty.panned.peak)}]`);
  printMoment(`${title} after the pan`, moments.panned, empty.panned);
  printMoment(`${title} 30 s after returning to the opening view`, moments.returned, empty.returned);
  printMoment(`${title} 30 s after fitting the whole canvas`, moments.fitted, empty.fitted);
}

/**
 * The parts to run, from the command line (all by default): the canvas, the player, the audio nodes,
 * the library's video tab, the clips played.
 */
const PARTS = new Set((process.argv[2] ?? "canvas,player,audio,library,played").split(","));

function printEmpty(empty) {
  console.log("-- resident memory, VmRSS (PSS); the empty workflow taken through the same steps first, same run");
  printMoment("baseline, empty workflow opened", empty.opened);
  printMoment("baseline, empty workflow after the pan", empty.panned);
  printMoment("baseline, empty workflow 30 s after returning", empty.returned);
  printMoment("baseline, empty workflow 30 s after the fit", empty.fitted);
}

async function measureCanvas(driver, appPid, empty, screens, made) {
  const media = await fourMoments(driver, appPid, MEDIA, screens);
  printMoment("media workflow opened", media.opened, empty.opened);
  const { shown } = media;
  console.log(
    `-- pan at zoom 1 over ${screens.length} screens in ${media.panned.seconds.toFixed(0)} s: ${shown.videos} of ${made.clips} clips shown with their source, ` +
      `${shown.images} of ${made.pictures} pictures, ${shown.audios} audio waveform${shown.audios === 1 ? "" : "s"}; ${media.panned.slowScreens} screens not drawn within ${SCREEN_LIMIT_MS / 1000} s`,
  );
  const peakVerdict = media.panned.peak < PEAK_TARGET_MB ? "met" : "MISSED";
  console.log(`web process peak during the pan: ${mib(media.panned.peak)} (target under ${mib(PEAK_TARGET_MB)}: ${peakVerdict}) [empty: ${mib(empty.panned.peak)}]`);
  printMoment("media workflow after every media node was shown in detail at zoom 1", media.panned, empty.panned);
  const returnedVerdict = media.returned.web.rss < RETURNED_TARGET_MB ? "met" : "MISSED";
  printMoment(`media workflow 30 s after returning to the opening view (target under ${mib(RETURNED_TARGET_MB)}: ${returnedVerdict})`, media.returned, empty.returned);
  console.log(`   media elements in the page: ${media.returned.elements.elements}, ${media.returned.elements.withSource} with a source`);
  printMoment("media workflow 30 s after fitting the whole canvas", media.fitted, empty.fitted);
  console.log(`   media elements in the page: ${media.fitted.elements.elements}, ${media.fitted.elements.withSource} with a source`);
}

async function measurePlayer(driver, appPid) {
  await showMedia(driver);
  const player = await playerRounds(driver, appPid, PLAYER_ROUNDS);
  console.log(`-- a clip opened in the player with a double-click and closed with Escape, ${PLAYER_ROUNDS} times`);
  printMoment("before", player.before);
  printMoment("30 s after the last close", player.after, player.before, "before");
}

/**
 * Plays the audio nodes inside the pane not played yet, one at a time, each brought to the middle
 * and played with a click on its button, then paused; answers how many did not start.
 */
async function playAudiosInView(driver, played) {
  let refused = 0;
  for (const id of await driver.executeScript(AUDIOS_IN_VIEW)) {
    if (played.has(id)) continue;
    await goTo(driver, JSON.parse(await driver.executeScript(CENTRED_ON, id)));
    const button = await driver.findElement({ css: `.react-flow__node[data-id="${id}"] .audio-node__play` });
    const shows = (text) => async () => (await button.getText()) === text;
    await button.click();
    try {
      await eventually(shows("暂停"), `${id} playing`, PLAY_LIMIT_MS);
      played.add(id);
      await button.click();
      await eventually(shows("播放"), `${id} paused`);
    } catch {
      refused++;
      // A start that came late would keep the node's player.
      if (await shows("暂停")()) await button.click();
    }
  }
  return refused;
}

async function measureAudio(driver, appPid, empty, screens) {
  const played = new Set();
  let refused = 0;
  const audio = await fourMoments(driver, appPid, AUDIO, screens, async () => {
    refused += await playAudiosInView(driver, played);
  });
  console.log(`-- ${AUDIOS} audio nodes, each shown in detail at zoom 1 and played once (${played.size} played, ${refused} did not start within ${PLAY_LIMIT_MS / 1000} s)`);
  printFourMoments("audio workflow", audio, empty);
}


/**
 * The library's video tab over the media workflow's clips: opened and scrolled through, the tiles in
 * view at its end played one after another by the pointer, then closed.
 */
async function measureLibrary(driver, appPid, made) {
  await showMedia(driver);
  await sleep(OPEN_SETTLE_MS);
  const web = appProcesses(appPid).webs[0];
  const closed = snapshot(appPid);
  let played = [];
  const { peak } = await peakWhile(web, async () => {
    await openLibraryAt(driver, "视频");
    await scrollThroughTiles(driver, made.clips);
    played = await playTilesInView(driver);
  });
  await sleep(OPEN_SETTLE_MS);
  const open = { ...snapshot(appPid), elements: JSON.parse(await driver.executeScript(VIDEO_ELEMENTS)) };
  await closeLibrary(driver);
  await sleep(QUIET_MS);
  const again = snapshot(appPid);
  const verdict = peak - closed.web.rss < LIBRARY_TARGET_MB ? "met" : "MISSED";
  console.log(`-- the asset library's video tab scrolled through its ${made.clips} clips, the ${played.length} tiles in view at its end played on hover, then closed`);
  printMoment("library closed", closed);
  console.log(`web process peak with the tab open: ${mib(peak)} (target under ${mib(closed.web.rss + LIBRARY_TARGET_MB)}, ${mib(LIBRARY_TARGET_MB)} over closed: ${verdict})`);
  printMoment("the video tab open at its end", open, closed, "closed");
  console.log(`   media elements in the page: ${open.elements.elements}, ${open.elements.withSource} with a source`);
  printMoment("30 s after closing the library", again, closed, "closed");
}

/** Clips shown at zoom 1 one at a time and each played about a second, then the opening view again. */
async function measurePlayed(driver, appPid, empty) {
  await showMedia(driver);
  const opening = openingViews.get(MEDIA.id);
  await goTo(driver, opening);
  await sleep(OPEN_SETTLE_MS);
  const before = snapshot(appPid);
  let unplayed = 0;
  const { peak } = await peakWhile(appProcesses(appPid).webs[0], async () => {
    for (let at = 0; at < PLAYED_CLIPS; at++) {
      await goTo(driver, JSON.parse(await driver.executeScript(CENTRED_ON, `video-${at}`)));
      await driver.executeAsyncScript(SCREEN_DRAWN, SCREEN_LIMIT_MS);
      const stopped = await driver.executeAsyncScript(PLAY_NODE_VIDEO, `video-${at}`, PLAYED_SECONDS, PLAY_LIMIT_MS);
      if (stopped < PLAYED_SECONDS * 0.9) unplayed++;
    }
  });
  await goTo(driver, opening);
  await sleep(QUIET_MS);
  const returned = { ...snapshot(appPid), elements: JSON.parse(await driver.executeScript(VIDEO_ELEMENTS)) };
  const over = returned.web.rss - empty.returned.web.rss;
  console.log(`-- ${PLAYED_CLIPS} clips shown at zoom 1 and each played ${PLAYED_SECONDS} s (${unplayed} did not reach it within ${PLAY_LIMIT_MS / 1000} s)`);
  printMoment("before", before);
  console.log(`web process peak while playing: ${mib(peak)}`);
  const verdict = over < PLAYED_TARGET_MB ? "met" : "MISSED";
  printMoment(`30 s after returning to the opening view (target within ${mib(PLAYED_TARGET_MB)} of the empty workflow: ${verdict})`, returned, empty.returned);
  console.log(`   media elements in the page: ${returned.elements.elements}, ${returned.elements.withSource} with a source`);
}

async function measure(driver, dirs, made) {
  console.log(`   ${made.pictures} PNG pictures ${PICTURE_SIZE}, ${made.clips} H.264 clips ${CLIP_SIZE}, one long audio; ${AUDIOS} short audios`);
  const [appPid] = appPids(dirs);
  const pane = await driver.executeScript(`const b = document.querySelector(".react-flow__pane").getBoundingClientRect(); return { width: b.width, height: b.height };`);
  const screens = screensOver(mediaBoxes(), pane);
  console.log(`   pane ${pane.width} x ${pane.height}; ${screens.length} screens at zoom 1 cover the media nodes, each visited until its media are drawn`);
  console.log("   (MB here are 2^20 bytes, as /proc counts them)");

  const needsEmpty = PARTS.has("canvas") || PARTS.has("audio") || PARTS.has("played");
  const empty = needsEmpty ? await fourMoments(driver, appPid, EMPTY, screens) : null;
  if (empty) printEmpty(empty);
  if (PARTS.has("canvas")) await measureCanvas(driver, appPid, empty, screens, made);
  if (PARTS.has("player")) await measurePlayer(driver, appPid);
  if (PARTS.has("library")) await measureLibrary(driver, appPid, made);
  if (PARTS.has("played")) await measurePlayed(driver, appPid, empty);
  if (PARTS.has("audio")) await measureAudio(driver, appPid, empty, screensOver(made.audioBoxes, pane));
}

function seed(dirs) {
  const made = seedMediaWorkflow(dirs, EMPTY, MEDIA, [AUDIO]);
  return { ...made, audioBoxes: storeAudioWorkflow(dirs, AUDIO.id) };
}

await withCanvasApp("media memory", seed, measure).catch((error) => {
  console.error(error.stack ?? error);
  process.exit(1);
});
