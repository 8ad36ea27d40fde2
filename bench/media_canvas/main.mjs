// The media canvas benchmark: the real application under Xvfb through WebKitWebDriver, on a workflow
// of large pictures and full-HD clips made with ffmpeg. Prints frame times panned at the opening
// zoom and at zoom 1 beside an empty canvas panned in the same run, what the canvas loads at the
// opening zoom (stored pictures, videos with a source), and the time a 2-hour audio's waveform takes
// from the native cache to the node once its detail switches on. Targets are printed, never asserted.
import { SHOWN_MATRIX } from "../../tests/e2e/support/canvasView.mjs";
import { ms } from "../shell/support.mjs";
import { drawnNodes, frameLine, openFromCard, runFrames, step, withCanvasApp, zoomText } from "../canvas/driving.mjs";
import { WHEEL_PAN_SETUP, WHEEL_PAN_STEP } from "../canvas/page.mjs";
import { AUDIO_NODE, AUDIO_SECONDS, CLIP_SIZE, PICTURE_SIZE, seedMediaWorkflow } from "./media.mjs";

const FRAME_TARGET_MS = 33;
const WAVEFORM_TARGET_MS = 500;
const SETTLE_MS = 1500;
const WAVEFORM_WAIT_MS = 10000;

const EMPTY = { id: "wf-1700000000001", name: "空白画布", nodes: [], edges: [] };
const MEDIA = { id: "wf-1700000000250", name: "媒体画布" };

/** What the drawn canvas holds: stored pictures and thumbnails shown, videos with a source. */
const LOADS = `
  const paths = [...document.querySelectorAll(".react-flow__node img[src]")].map((img) => decodeURIComponent(img.getAttribute("src")));
  const videos = [...document.querySelectorAll(".react-flow__node video")];
  return JSON.stringify({
    storedPictures: paths.filter((p) => p.includes("/images/")).length,
    thumbnails: paths.filter((p) => p.includes("/thumbs/")).length,
    videosWithSource: videos.filter((v) => v.hasAttribute("src") || v.querySelector("source[src]")).length,
    videos: videos.length,
  });`;

/** One Ctrl+wheel event on the pane that zooms (about the pane's middle) from the shown zoom to `zoom`. */
const ZOOM_TO = `${SHOWN_MATRIX}
  const zoom = arguments[0];
  const shown = shownMatrix().a;
  const pane = document.querySelector(".react-flow__pane");
  const box = pane.getBoundingClientRect();
  pane.dispatchEvent(new WheelEvent("wheel", {
    deltaY: -Math.log2(zoom / shown) / 0.002, deltaMode: 0, ctrlKey: true,
    clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true, view: window,
  }));`;

/**
 * Pans the audio node into the middle of the pane with wheel events, then answers (as text) the
 * time from the first change inside its drawn element after it appeared (its detail switching on)
 * to the first animation frame in which it holds a drawn waveform, and how often the page decoded audio.
 */
const WAVEFORM = `${SHOWN_MATRIX}
  const [node, waitMs, done] = arguments;
  const decoded = { count: 0 };
  const decode = AudioContext.prototype.decodeAudioData;
  AudioContext.prototype.decodeAudioData = function (...args) { decoded.count++; return decode.apply(this, args); };
  const finish = (result) => {
    AudioContext.prototype.decodeAudioData = decode;
    done(JSON.stringify({ ...result, decoded: decoded.count }));
  };
  const pane = document.querySelector(".react-flow__pane");
  // Wheel events pan by a fraction of their delta: one per frame until the node is drawn.
  const panTowardNode = () => {
    const viewport = shownMatrix();
    const box = pane.getBoundingClientRect();
    const middleX = box.left + box.width / 2, middleY = box.top + box.height / 2;
    pane.dispatchEvent(new WheelEvent("wheel", {
      deltaX: box.left + viewport.e + (node.x + node.width / 2) * viewport.a - middleX,
      deltaY: box.top + viewport.f + (node.y + node.height / 2) * viewport.a - middleY,
      deltaMode: 0, clientX: middleX, clientY: middleY, bubbles: true, cancelable: true, view: window,
    }));
  };
  const began = performance.now();
  let element = null;
  let switchedOn = null;
  const observer = new MutationObserver(() => {
    if (element && switchedOn === null) switchedOn = performance.now();
  });
  // Only a waveform's own element counts (the frame shows an icon drawn as svg, for instance).
  const drawn = () => element.querySelector('[data-waveform], [class*="waveform"] canvas, [class*="waveform"] svg, canvas[class*="waveform"], svg[class*="waveform"]');
  const frame = (now) => {
    if (!element) {
      element = document.querySelector('.react-flow__node[data-id="' + CSS.escape(node.id) + '"]');
      if (element) observer.observe(element, { subtree: true, childList: true, attributes: true });
      else panTowardNode();
    } else if (switchedOn !== null && drawn()) {
      observer.disconnect();
      return finish({ ms: now - switchedOn, drawnBy: drawn().tagName.toLowerCase() + "." + drawn().getAttribute("class") });
    }
    if (now - began > waitMs) {
      observer.disconnect();
      return finish({ ms: null, shown: !!element, switchedOn: switchedOn !== null });
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);`;

async function measure(driver, _dirs, made) {
  console.log(`   made with ffmpeg in ${ms(made.madeMs)}: ${made.pictures} PNG pictures ${PICTURE_SIZE} and ${made.clips} H.264 clips ${CLIP_SIZE}`);
  console.log(`   (${(made.bytes / 2 ** 20).toFixed(0)} MiB in all), one ${AUDIO_SECONDS / 3600}-hour audio with its waveform cache file`);
  console.log("-- frame times, read with requestAnimationFrame: from the frame of the first wheel event on the pane");
  console.log("   to the frame after the last, one event per frame");
  const empty = await step("empty canvas", () => runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP));
  console.log(frameLine(`baseline, empty canvas panned (zoom ${await zoomText(driver)})`, empty));

  await step("opening", () => openFromCard(driver, MEDIA));
  await driver.sleep(SETTLE_MS);
  const loads = JSON.parse(await driver.executeScript(LOADS));
  console.log(`at the opening zoom (${await zoomText(driver)}, ${await drawnNodes(driver)} nodes drawn, ${ms(SETTLE_MS)} after ready):`);
  console.log(`   ${loads.storedPictures} stored pictures shown (target 0), ${loads.thumbnails} thumbnails; ${loads.videosWithSource} of ${loads.videos} video elements with a source (target 0)`);
  const opened = await step("pan at the opening zoom", () => runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP));
  console.log(frameLine(`media canvas panned at the opening zoom (zoom ${await zoomText(driver)}, ${await drawnNodes(driver)} nodes drawn)`, opened, FRAME_TARGET_MS));

  await driver.executeScript(ZOOM_TO, 1);
  await driver.sleep(SETTLE_MS);
  const near = await step("pan at zoom 1", () => runFrames(driver, WHEEL_PAN_SETUP, WHEEL_PAN_STEP));
  console.log(frameLine(`media canvas panned at zoom ${await zoomText(driver)} (${await drawnNodes(driver)} nodes drawn)`, near, FRAME_TARGET_MS));
  console.log(`p95 ratios to the empty canvas: opening zoom ${(opened.p95 / empty.p95).toFixed(2)}x, zoom 1 ${(near.p95 / empty.p95).toFixed(2)}x`);

  console.log("-- the 2-hour audio's waveform: from the first change of its node after the node is drawn (its detail");
  console.log("   switching on) to the first animation frame in which the node holds a drawn waveform");
  const node = { id: AUDIO_NODE.id, ...AUDIO_NODE.position, ...AUDIO_NODE.size };
  const waveform = JSON.parse(await step("waveform", () => driver.executeAsyncScript(WAVEFORM, node, WAVEFORM_WAIT_MS)));
  if (waveform.ms === null) {
    const why = !waveform.shown ? "the node was not drawn" : !waveform.switchedOn ? "its detail did not switch on" : "no waveform was drawn";
    console.log(`waveform: not measured within ${ms(WAVEFORM_WAIT_MS)} (${why}); audio decodings in the page: ${waveform.decoded}`);
  } else {
    const verdict = waveform.ms < WAVEFORM_TARGET_MS ? "met" : "MISSED";
    console.log(`waveform drawn (${waveform.drawnBy}) ${ms(waveform.ms)} after the detail switched on (target under ${WAVEFORM_TARGET_MS} ms: ${verdict}); audio decodings in the page: ${waveform.decoded} (target 0)`);
  }
}

await withCanvasApp("media canvas", (dirs) => seedMediaWorkflow(dirs, EMPTY, MEDIA), measure).catch((error) => {
  console.error(error.stack ?? error);
  process.exit(1);
});
