// Media elements that outlive their drawing. The canvas draws only the nodes in view, and an element
// taken out of the page stops. One that plays is kept playing in a holder out of sight until its
// node is drawn again, which takes the same element back; one that stands away from its start lets
// go of its source (a node out of view holds no decoder) and its place is kept for the next element.

import { releaseMedia } from "./mediaRelease";

/** Whose element it is, and whether that one is still wanted (its node still on the canvas shown). */
export interface KeptMediaOwner {
  key: string;
  wanted(): boolean;
}

interface Parked {
  element: HTMLMediaElement;
  leave(): void;
}

const parked = new Map<string, Parked>();
/** The source and position of a released element that stood away from its start. */
const places = new Map<string, { src: string; time: number }>();
let holder: HTMLElement | null = null;

function parkingHolder(): HTMLElement {
  if (holder?.isConnected) return holder;
  holder = document.createElement("div");
  holder.setAttribute("aria-hidden", "true");
  holder.dataset.keptMedia = "";
  // In the page (an element out of it stops) but never seen.
  Object.assign(holder.style, { position: "fixed", left: "-10000px", top: "0", width: "1px", height: "1px", overflow: "hidden", pointerEvents: "none" });
  document.body.append(holder);
  return holder;
}

const playing = (element: HTMLMediaElement) => !element.paused && !element.ended;

/** Lets go of the element's source; a place away from the start is kept for the owner's next element. */
function release(element: HTMLMediaElement, key: string): void {
  places.delete(key);
  const src = element.getAttribute("src");
  if (src && !element.ended && element.currentTime > 0) places.set(key, { src, time: element.currentTime });
  releaseMedia(element);
}

function park(element: HTMLMediaElement, owner: KeptMediaOwner): void {
  parkingHolder().append(element);
  const check = () => {
    if (playing(element) && owner.wanted()) return;
    leave();
    element.remove();
    release(element, owner.key);
  };
  const events = ["pause", "ended", "timeupdate", "emptied"];
  const leave = () => {
    for (const type of events) element.removeEventListener(type, check);
    parked.delete(owner.key);
  };
  for (const type of events) element.addEventListener(type, check);
  parked.set(owner.key, { element, leave });
}

/** Whether the owner's element plays on out of the page. */
export function keptPlaying(key: string): boolean {
  return parked.has(key);
}

/** Where the owner's element stood when it was let go: its own element's position while it plays on. */
export function keptPosition(key: string): number {
  return parked.get(key)?.element.currentTime ?? places.get(key)?.time ?? 0;
}

export interface KeptMediaOptions {
  /** A new element takes the kept source and position (a video shows its frame there). */
  sourceAtPlace?: boolean;
}

/**
 * A ref callback for the media element the owner's node draws, in place of `mediaElementRef`: the
 * element it hands to `keep` is the one still playing from before when there is one (put where the
 * new one was drawn, with its attributes), else the new one. Once React has taken the element out of
 * the page it plays on out of sight, or lets go of its source. Give the same callback on every render.
 */
export function keptMediaRef<T extends HTMLMediaElement>(
  owner: KeptMediaOwner,
  keep: (element: T | null) => void,
  { sourceAtPlace = false }: KeptMediaOptions = {},
): (element: T | null) => (() => void) | undefined {
  return (drawn) => {
    if (!drawn) return undefined;
    const kept = parked.get(owner.key);
    let element = drawn;
    if (kept) {
      kept.leave();
      element = kept.element as T;
      for (const { name, value } of drawn.attributes) if (name !== "src") element.setAttribute(name, value);
      drawn.replaceWith(element);
    } else {
      const place = places.get(owner.key);
      if (place && sourceAtPlace) {
        drawn.setAttribute("src", place.src);
        drawn.currentTime = place.time;
      }
    }
    keep(element);
    return () => {
      keep(null);
      // React takes out the element it drew: the kept one steps out of its way first.
      if (element !== drawn && element.parentNode) element.replaceWith(drawn);
      // By the next microtask the drawn element is out of the page, unless it stays (a ref replaced).
      queueMicrotask(() => {
        if (element === drawn && element.isConnected) return;
        if (playing(element) && owner.wanted()) park(element, owner);
        else release(element, owner.key);
      });
    };
  };
}
