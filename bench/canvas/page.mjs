// What the canvas benchmark runs inside the page: frame times read with requestAnimationFrame while
// one input event per frame drives the canvas, and the time from a click to the view being ready.

/** p50, p95 and max of frame deltas in ms, and the deltas in ascending order. */
export function frameFigures(deltas) {
  const sorted = [...deltas].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
  return { frames: sorted.length, p50: at(0.5), p95: at(0.95), max: sorted[sorted.length - 1], sorted };
}

/**
 * In the page: for `frames` animation frames, calls the step (given as a function body with the
 * frame number `i`) at the start of each frame, and answers the deltas between frame timestamps.
 * The first delta counts from the frame of the first step.
 */
export const RUN_FRAMES = `
  const [frames, setupBody, stepBody, done] = arguments;
  const state = new Function(setupBody)();
  const step = new Function("state", "i", stepBody);
  const deltas = [];
  let last = null;
  let i = 0;
  const frame = (t) => {
    if (last !== null) deltas.push(t - last);
    last = t;
    if (i === frames) return done(JSON.stringify(deltas));
    try {
      step(state, i++);
    } catch (error) {
      return done(JSON.stringify({ error: String(error) }));
    }
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
`;

/** Pans with one wheel event per frame on the canvas pane, back and forth so the view stays on the nodes. */
export const WHEEL_PAN_SETUP = `
  const pane = document.querySelector(".react-flow__pane");
  if (!pane) throw new Error("no canvas pane");
  const box = pane.getBoundingClientRect();
  return { pane, x: box.left + box.width / 2, y: box.top + box.height / 2 };
`;
export const WHEEL_PAN_STEP = `
  const direction = Math.floor(i / 60) % 2 ? -1 : 1;
  state.pane.dispatchEvent(new WheelEvent("wheel", {
    deltaX: 12 * direction, deltaY: 8 * direction, deltaMode: 0,
    clientX: state.x, clientY: state.y, bubbles: true, cancelable: true, view: window,
  }));
`;

/** Drags the node under `state.grip` with mouse events, one move per frame, in a slow circle. */
export const DRAG_SETUP = `
  const [id] = window.__benchDragGrip;
  const element = document.querySelector('.react-flow__node[data-id="' + CSS.escape(id) + '"]');
  if (!element) throw new Error("the node to grip is not drawn");
  const box = element.getBoundingClientRect();
  const x = box.left + Math.min(40, box.width / 2), y = box.top + Math.min(40, box.height / 2);
  const mouse = (type, target, cx, cy, buttons) => target.dispatchEvent(new MouseEvent(type, {
    clientX: cx, clientY: cy, screenX: cx, screenY: cy, button: 0, buttons, bubbles: true, cancelable: true, view: window,
  }));
  mouse("mousedown", element, x, y, 1);
  return { element, x, y, mouse };
`;
export const DRAG_STEP = `
  const angle = i / 30;
  state.mouse("mousemove", window, state.x + 120 * Math.sin(angle), state.y + 80 * (1 - Math.cos(angle)), 1);
`;
export const DRAG_END = `
  window.dispatchEvent(new MouseEvent("mouseup", { button: 0, buttons: 0, bubbles: true, cancelable: true, view: window }));
`;
