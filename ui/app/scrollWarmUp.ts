// Without a graphics processor the page is composited by a software GL driver, which compiles the
// code for each new way of drawing the first time it is needed: a few hundred milliseconds on the
// compositor, during which no frame is shown. The first scroll of a list inside rounded corners
// (a text node's list) needs such a way, twice (at the first jump and at the list's end, where
// the edge tiles are smaller). Scrolling a stand-in list once while the splash covers the page
// has them compiled before anyone scrolls.

export interface WarmUpEnvironment {
  document: Document;
  requestFrame(callback: () => void): void;
  setTimer(callback: () => void, ms: number): void;
}

/** Wider and taller than one compositing tile (512 px), so that whole and edge tiles are drawn. */
const LIST_WIDTH = 640;
const LIST_HEIGHT = 760;
const CONTENT_HEIGHT = 3000;
/** Scroll positions, as fractions of the range: one inside the list, and its end. */
const POSITIONS = [0.5, 1];
/**
 * Frames the lists stay: the first frame commits them, the next comes once the compositor has drawn
 * them. While the page starts, its frames come slowly, so all positions are drawn in one frame.
 */
const FRAMES_SHOWN = 2;
/**
 * A page whose frames do not come (a hidden window) gives up on the warm-up. On a busy machine the
 * first frames of a starting page come seconds apart, and lists removed before a frame drew them
 * warm nothing up; the splash's own 15 s limit stays the longer.
 */
export const WARM_UP_LIMIT_MS = 10_000;

function browserEnvironment(): WarmUpEnvironment {
  return {
    document,
    requestFrame: (callback) => requestAnimationFrame(() => callback()),
    setTimer: (callback, ms) => setTimeout(callback, ms),
  };
}

/** A list clipped by rounded corners, as a text node draws one, behind everything, scrolled to `position`. */
function standInList(doc: Document, position: number): HTMLElement {
  const host = doc.createElement("div");
  host.setAttribute("aria-hidden", "true");
  host.style.cssText =
    `position:fixed;left:0;top:0;z-index:-1;width:${LIST_WIDTH}px;height:${LIST_HEIGHT}px;` +
    "border-radius:10px;overflow:hidden;pointer-events:none";
  const list = doc.createElement("div");
  list.style.cssText = "height:100%;overflow-y:auto;padding:8px 16px;box-sizing:border-box";
  const content = doc.createElement("div");
  // Painted stripes on a clear ground, as text is: a list of one plain colour would get no tiles.
  content.style.cssText = `height:${CONTENT_HEIGHT}px;background:repeating-linear-gradient(transparent 0 12px, #888 12px 14px)`;
  list.appendChild(content);
  host.appendChild(list);
  doc.body.appendChild(host);
  list.scrollTop = position * (list.scrollHeight - list.clientHeight);
  return host;
}

/**
 * Draws stand-in lists scrolled to each position, then removes them. Resolves when they are gone.
 * Call it only while something opaque (the splash) covers the page.
 */
export function warmUpListScrolling(env: WarmUpEnvironment = browserEnvironment()): Promise<void> {
  const lists = POSITIONS.map((position) => standInList(env.document, position));
  return new Promise((resolve) => {
    let ended = false;
    const end = () => {
      if (ended) return;
      ended = true;
      for (const list of lists) list.remove();
      resolve();
    };
    const afterFrames = (frames: number) => {
      if (ended) return;
      if (frames === 0) end();
      else env.requestFrame(() => afterFrames(frames - 1));
    };
    afterFrames(FRAMES_SHOWN);
    env.setTimer(end, WARM_UP_LIMIT_MS);
  });
}
