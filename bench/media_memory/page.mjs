// What the media memory benchmark runs inside the page: the shown viewport, wheel pans and zooms to
// a wanted one, what a screen has drawn, its audio nodes played once, the media elements left.
import { SHOWN_MATRIX } from "../../tests/e2e/support/canvasView.mjs";

/** The canvas pans by half a wheel event's delta (the component's pan speed). */
const PAN_PER_DELTA = 0.5;
/** Screen pixels a frame's wheel event pans at most: a brisk pan by wheel. */
const PAN_PER_FRAME_PX = 160;

export const SHOWN_VIEWPORT = `${SHOWN_MATRIX} const { a, e, f } = shownMatrix(); return JSON.stringify({ x: e, y: f, zoom: a });`;

/**
 * Goes to the viewport { x, y, zoom } as a user would: one Ctrl+wheel event to the zoom (about the
 * pane's middle), then one wheel event a frame until the translation is reached.
 */
export const GO_TO = `${SHOWN_MATRIX}
  const [wanted, done] = arguments;
  const pane = document.querySelector(".react-flow__pane");
  const box = pane.getBoundingClientRect();
  const wheel = (init) => pane.dispatchEvent(new WheelEvent("wheel", {
    deltaMode: 0, clientX: box.left + box.width / 2, clientY: box.top + box.height / 2, bubbles: true, cancelable: true, view: window, ...init,
  }));
  const shown = shownMatrix().a;
  if (Math.abs(shown - wanted.zoom) > 1e-4) wheel({ deltaY: -Math.log2(wanted.zoom / shown) / 0.002, ctrlKey: true });
  const clamp = (value) => Math.max(-${PAN_PER_FRAME_PX}, Math.min(${PAN_PER_FRAME_PX}, value));
  let frames = 0;
  const step = () => {
    const { e, f } = shownMatrix();
    const dx = e - wanted.x, dy = f - wanted.y;
    if ((Math.abs(dx) < 0.5 && Math.abs(dy) < 0.5) || ++frames > 2000) return done(frames);
    wheel({ deltaX: clamp(dx) / ${PAN_PER_DELTA}, deltaY: clamp(dy) / ${PAN_PER_DELTA} });
    requestAnimationFrame(step);
  };
  requestAnimationFrame(step);`;

/**
 * Waits until the media nodes inside the pane have drawn their contents: every video with its
 * source and metadata (or a load failure), every picture decoded, every audio's waveform; notes
 * them as shown. Answers what the screen held, or what it still lacked after the limit.
 */
export const SCREEN_DRAWN = `
  const [limitMs, done] = arguments;
  const seen = (window.__memoryBenchSeen ??= { video: new Set(), image: new Set(), audio: new Set() });
  const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
  const began = performance.now();
  const check = () => {
    const inView = [...document.querySelectorAll(".react-flow__node")].filter((element) => {
      const r = element.getBoundingClientRect();
      return r.right > pane.left && r.left < pane.right && r.bottom > pane.top && r.top < pane.bottom;
    });
    let waiting = 0;
    for (const element of inView) {
      const id = element.dataset.id;
      const video = element.querySelector("video");
      const images = [...element.querySelectorAll("img")];
      const waveform = element.querySelector("canvas[data-waveform]");
      if (id.startsWith("video-")) {
        const ready = video && video.hasAttribute("src") && (video.readyState >= 1 || video.error);
        if (ready) seen.video.add(id); else waiting++;
      } else if (id.startsWith("image-")) {
        const ready = images.length > 0 && images.every((img) => img.complete);
        if (ready) seen.image.add(id); else waiting++;
      } else if (id.startsWith("audio")) {
        if (waveform) seen.audio.add(id); else waiting++;
      }
    }
    if (waiting === 0 || performance.now() - began > limitMs) return done(JSON.stringify({ inView: inView.length, waiting }));
    requestAnimationFrame(check);
  };
  requestAnimationFrame(check);`;

export const SHOWN_COUNTS = `
  const seen = window.__memoryBenchSeen ?? { video: new Set(), image: new Set(), audio: new Set() };
  return JSON.stringify({ videos: seen.video.size, images: seen.image.size, audios: seen.audio.size });`;

/** Video elements in the page and how many hold a source (a media player). */
export const VIDEO_ELEMENTS = `
  const videos = [...document.querySelectorAll("video, audio")];
  return JSON.stringify({ elements: videos.length, withSource: videos.filter((v) => v.hasAttribute("src")).length });`;

/** The audio nodes inside the pane that have a play button. */
export const AUDIOS_IN_VIEW = `
  const pane = document.querySelector(".react-flow__pane").getBoundingClientRect();
  return [...document.querySelectorAll(".react-flow__node")].filter((element) => {
    const r = element.getBoundingClientRect();
    return element.querySelector(".audio-node__play") && r.right > pane.left && r.left < pane.right && r.bottom > pane.top && r.top < pane.bottom;
  }).map((element) => element.dataset.id);`;

/** The viewport at zoom 1 that puts the node in the middle of the pane. */
export const CENTRED_ON = `
  const node = window.__PARVEL_AUTOMATION__.canvasStore.getState().nodes.find((n) => n.id === arguments[0]);
  const box = document.querySelector(".react-flow__pane").getBoundingClientRect();
  const width = node.measured?.width ?? node.width ?? 0, height = node.measured?.height ?? node.height ?? 0;
  return JSON.stringify({ x: box.width / 2 - node.position.x - width / 2, y: box.height / 2 - node.position.y - height / 2, zoom: 1 });`;

/**
 * Plays the node's video for about `seconds` (or to its end, or until the limit), then pauses it;
 * answers where it stopped, or -1 when the node draws no video.
 */
export const PLAY_NODE_VIDEO = `
  const [id, seconds, limitMs, done] = arguments;
  const video = document.querySelector('.react-flow__node[data-id="' + id + '"] video');
  if (!video) return done(-1);
  const began = performance.now();
  video.play().catch(() => {});
  const check = () => {
    if (video.currentTime < seconds && !video.ended && !video.error && performance.now() - began < limitMs) return requestAnimationFrame(check);
    video.pause();
    done(video.currentTime);
  };
  requestAnimationFrame(check);`;
