// Magnetic handles: the handle nearest the pointer leans toward it. Each rendered handle registers
// itself; a frame loop measures a few handles per frame, eases the one candidate and stops once
// nothing moves. Displacements are CSS properties on the handle, so nothing re-renders.

import type { XY } from "../../model/types";
import { easeToward, isDisplaced, nearestWithin, pullTarget, distance, PULL_RANGE } from "./magnetMath";

export const MEASURES_PER_FRAME = 8;

export interface MagnetEnvironment {
  /** The viewport transform: canvas point = (screen - origin - [x, y]) / zoom. */
  viewport(): { x: number; y: number; zoom: number; originX: number; originY: number };
  nextFrame(callback: () => void): void;
}

interface Handle {
  element: HTMLElement;
  /** Resting centre in canvas units; null until measured. */
  rest: XY | null;
  offset: XY;
}

export interface MagnetField {
  register(element: HTMLElement): () => void;
  /** The pointer moved to a client point; `overNodeBody` turns the pull off. */
  pointerAt(point: XY, overNodeBody: boolean): void;
  /** Sizes changed, a drag ended or the view became ready: measure everything again. */
  invalidate(): void;
}

export function createMagnetField(env: MagnetEnvironment): MagnetField {
  const handles = new Map<HTMLElement, Handle>();
  const pending = new Set<Handle>();
  let pointer: XY | null = null;
  let pullOff = false;
  let active: Handle | null = null;
  let running = false;

  const toCanvas = (screen: XY): XY => {
    const v = env.viewport();
    return { x: (screen.x - v.originX - v.x) / v.zoom, y: (screen.y - v.originY - v.y) / v.zoom };
  };

  /** The handle's centre without its displacement, in canvas units. */
  const measure = (handle: Handle): XY => {
    const rect = handle.element.getBoundingClientRect();
    const centre = toCanvas({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
    return { x: centre.x - handle.offset.x, y: centre.y - handle.offset.y };
  };

  const apply = (handle: Handle, offset: XY) => {
    handle.offset = offset;
    handle.element.style.setProperty("--magnet-tx", `${offset.x}px`);
    handle.element.style.setProperty("--magnet-ty", `${offset.y}px`);
    handle.element.classList.toggle("magnet-active", isDisplaced(offset));
  };

  const release = (handle: Handle) => apply(handle, { x: 0, y: 0 });

  const frame = () => {
    running = false;
    let measured = 0;
    for (const handle of pending) {
      if (measured === MEASURES_PER_FRAME) break;
      pending.delete(handle);
      if (!handle.element.isConnected) continue;
      handle.rest = measure(handle);
      measured++;
    }

    let candidate: Handle | null = null;
    if (pointer && !pullOff) {
      const at = toCanvas(pointer);
      const measuredHandles = [...handles.values()].filter((h) => h.rest !== null).map((h): [Handle, XY] => [h, h.rest!]);
      candidate = nearestWithin(at, measuredHandles);
      if (candidate) {
        // A node that moved takes its handle along: measure the candidate again before pulling.
        const now = measure(candidate);
        if (distance(now, candidate.rest!) * env.viewport().zoom > 1) {
          candidate.rest = now;
          if (distance(at, now) >= PULL_RANGE) candidate = null;
        }
      }
    }
    if (active && active !== candidate) release(active);
    active = candidate;

    let moving = false;
    if (active && pointer) {
      const target = pullTarget(toCanvas(pointer), active.rest!);
      const next = easeToward(active.offset, target);
      apply(active, next);
      moving = next.x !== target.x || next.y !== target.y;
    }
    if (moving || pending.size > 0) schedule();
  };

  const schedule = () => {
    if (running || handles.size === 0) return;
    running = true;
    env.nextFrame(frame);
  };

  return {
    register(element) {
      const handle: Handle = { element, rest: null, offset: { x: 0, y: 0 } };
      handles.set(element, handle);
      pending.add(handle);
      schedule();
      return () => {
        handles.delete(element);
        pending.delete(handle);
        if (active === handle) active = null;
      };
    },
    pointerAt(point, overNodeBody) {
      pointer = point;
      pullOff = overNodeBody;
      schedule();
    },
    invalidate() {
      for (const handle of handles.values()) {
        if (handle === active) handle.rest = measure(handle);
        else pending.add(handle);
      }
      schedule();
    },
  };
}
