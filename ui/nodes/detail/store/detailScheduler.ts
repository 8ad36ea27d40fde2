// Which nodes draw their full contents. Rendered Markdown, video elements and waveforms are costly,
// so only nodes in or near the view have detail, never at far zoom, and the switching is spread over
// animation frames and held back while the user zooms, so panning and zooming stay smooth.

import { createKeyedListeners } from "@/kit";

export interface DetailNode {
  id: string;
  /** Position on the canvas, with the positions of enclosing groups added. */
  x: number;
  y: number;
  width: number;
  height: number;
  hidden: boolean;
}

export interface CanvasSnapshot {
  paneWidth: number;
  paneHeight: number;
  /** Viewport translation and zoom. */
  x: number;
  y: number;
  zoom: number;
  nodes: readonly DetailNode[];
}

export interface DetailClock {
  now(): number;
  requestFrame(callback: () => void): number;
  cancelFrame(handle: number): void;
  setTimer(callback: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export type ZoomBand = "far" | "mid" | "near";

export function zoomBand(zoom: number): ZoomBand {
  if (zoom <= 0.3) return "far";
  return zoom <= 0.5 ? "mid" : "near";
}

const MARGIN_WITHOUT_DETAIL = 120;
const MARGIN_WITH_DETAIL = 240;
const PROMOTIONS_PER_FRAME = 8;
const DEMOTIONS_PER_FRAME = 24;
const FRAME_INTERVAL_START = 16.7;
const LONGEST_COUNTED_FRAME = 5000;

export function createDetailScheduler(clock: DetailClock) {
  const detail = new Map<string, boolean>();
  const nodeListeners = createKeyedListeners<string>();
  const settledListeners = new Set<() => void>();
  let wanted = new Set<string>();
  const promotions = new Set<string>();
  const demotions = new Set<string>();
  let last: CanvasSnapshot | null = null;
  let lastZoom: number | null = null;
  let lastEvaluation: number | null = null;
  let frameInterval = FRAME_INTERVAL_START;
  let holdUntil = 0;
  let bandAllows = false;
  let settleTimer: unknown = null;
  let frame: number | null = null;

  const settleDelay = () => Math.min(800, Math.max(260, 8 * frameInterval));

  const tell = (id: string) => nodeListeners.notify(id);
  const tellSettled = () => [...settledListeners].forEach((listener) => listener());

  function setDetail(id: string, on: boolean): void {
    if ((detail.get(id) ?? false) === on) return;
    if (on) detail.set(id, true);
    else detail.delete(id);
    tell(id);
  }

  function setBandAllows(allows: boolean): void {
    if (bandAllows === allows) return;
    bandAllows = allows;
    // What a node shows depends on the band too.
    for (const id of detail.keys()) tell(id);
  }

  /**
   * Lets held-back promotions through at `holdUntil`. The page's timers count whole milliseconds and
   * may run a little before the clock gets there; whoever is told of the settle looks again whether
   * promotions are held, and would wait for a settle that never comes.
   */
  function restartSettleTimer(): void {
    if (settleTimer !== null) clock.clearTimer(settleTimer);
    settleTimer = clock.setTimer(
      () => {
        settleTimer = null;
        if (clock.now() < holdUntil) return restartSettleTimer();
        if (last) evaluate(last, true);
        tellSettled();
      },
      Math.max(1, Math.ceil(holdUntil - clock.now())),
    );
  }

  function scheduleFrame(): void {
    if (frame !== null || (promotions.size === 0 && demotions.size === 0)) return;
    frame = clock.requestFrame(runFrame);
  }

  function takeSome(pending: Set<string>, limit: number): string[] {
    const taken: string[] = [];
    for (const id of pending) {
      if (taken.length === limit) break;
      taken.push(id);
    }
    for (const id of taken) pending.delete(id);
    return taken;
  }

  function runFrame(): void {
    frame = null;
    for (const id of takeSome(promotions, PROMOTIONS_PER_FRAME)) if (wanted.has(id)) setDetail(id, true);
    for (const id of takeSome(demotions, DEMOTIONS_PER_FRAME)) if (!wanted.has(id)) setDetail(id, false);
    scheduleFrame();
  }

  function isWanted(node: DetailNode, canvas: CanvasSnapshot): boolean {
    if (node.hidden || !(node.width > 0) || !(node.height > 0)) return false;
    const margin = detail.get(node.id) ? MARGIN_WITH_DETAIL : MARGIN_WITHOUT_DETAIL;
    const left = node.x * canvas.zoom + canvas.x;
    const top = node.y * canvas.zoom + canvas.y;
    const right = left + node.width * canvas.zoom;
    const bottom = top + node.height * canvas.zoom;
    return right >= -margin && bottom >= -margin && left <= canvas.paneWidth + margin && top <= canvas.paneHeight + margin;
  }

  function evaluate(canvas: CanvasSnapshot, forced = false): void {
    if (!(canvas.paneWidth > 0) || !(canvas.paneHeight > 0)) return;
    const now = clock.now();
    if (lastEvaluation !== null) {
      const interval = now - lastEvaluation;
      if (interval > 0 && interval < LONGEST_COUNTED_FRAME) frameInterval = interval;
    }
    lastEvaluation = now;
    last = canvas;
    setBandAllows(zoomBand(canvas.zoom) !== "far");

    wanted = new Set(bandAllows ? canvas.nodes.filter((node) => isWanted(node, canvas)).map((node) => node.id) : []);

    if (!forced && lastZoom !== null && Math.abs(canvas.zoom - lastZoom) > 0.0001) {
      holdUntil = now + settleDelay();
      restartSettleTimer();
      promotions.clear();
    }
    lastZoom = canvas.zoom;
    const heldBack = !forced && now < holdUntil;

    for (const id of detail.keys()) {
      if (!wanted.has(id)) {
        promotions.delete(id);
        demotions.add(id);
      }
    }
    if (!bandAllows) promotions.clear();
    else if (!heldBack) {
      for (const id of wanted) {
        demotions.delete(id);
        if (!detail.get(id)) promotions.add(id);
      }
    }
    scheduleFrame();
  }

  function onWheel(): void {
    holdUntil = Math.max(holdUntil, clock.now() + settleDelay());
    restartSettleTimer();
  }

  return {
    evaluate,

    /** Follows a canvas: evaluated at most once per frame after each change; wheel events hold promotions back. */
    attach(source: { read(): CanvasSnapshot; subscribe(listener: () => void): () => void }, wheelTarget: EventTarget): () => void {
      let evaluationFrame: number | null = null;
      const changed = () => {
        const canvas = source.read();
        setBandAllows(zoomBand(canvas.zoom) !== "far");
        if (evaluationFrame !== null) return;
        evaluationFrame = clock.requestFrame(() => {
          evaluationFrame = null;
          evaluate(source.read());
        });
      };
      const unsubscribe = source.subscribe(changed);
      wheelTarget.addEventListener("wheel", onWheel, { capture: true, passive: true });
      changed();
      return () => {
        unsubscribe();
        wheelTarget.removeEventListener("wheel", onWheel, { capture: true });
        if (evaluationFrame !== null) clock.cancelFrame(evaluationFrame);
      };
    },

    reset(): void {
      const had = [...detail.keys()];
      detail.clear();
      wanted = new Set();
      promotions.clear();
      demotions.clear();
      last = null;
      lastZoom = null;
      lastEvaluation = null;
      frameInterval = FRAME_INTERVAL_START;
      holdUntil = 0;
      if (settleTimer !== null) clock.clearTimer(settleTimer);
      settleTimer = null;
      if (frame !== null) clock.cancelFrame(frame);
      frame = null;
      for (const id of had) tell(id);
      tellSettled();
    },

    /** The node draws its full contents. */
    hasDetail: (id: string): boolean => bandAllows && detail.get(id) === true,

    subscribe: (id: string, listener: () => void): (() => void) => nodeListeners.add(id, listener),

    /** True while wheeling or zooming holds promotions back. */
    promotionsHeld: (): boolean => clock.now() < holdUntil,

    /** Told when held-back promotions are let through (and on reset). */
    subscribeSettled(listener: () => void): () => void {
      settledListeners.add(listener);
      return () => settledListeners.delete(listener);
    },

    /** Calls `show` now, or once when held-back promotions are let through; answers how to stop waiting. */
    whenSettled(show: () => void): () => void {
      if (clock.now() >= holdUntil) {
        show();
        return () => {};
      }
      const once = () => {
        settledListeners.delete(once);
        show();
      };
      settledListeners.add(once);
      return () => settledListeners.delete(once);
    },
  };
}

export type DetailScheduler = ReturnType<typeof createDetailScheduler>;
