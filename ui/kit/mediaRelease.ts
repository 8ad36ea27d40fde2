// Giving a media element's decoding back. The web view keeps an element's media player (its
// decoding pipeline with its threads and frame buffers: tens of MB for a full-HD video) for as long
// as the element holds a source, even once the element is out of the page and nothing refers to
// it: such an element is never collected. An element the page drops must let go of its source.

/** Stops the element and drops its source: loading without one frees its player. */
export function releaseMedia(element: HTMLMediaElement): void {
  if (!element.hasAttribute("src")) return;
  element.pause();
  element.removeAttribute("src");
  element.load();
}

type Keeper<T> = ((element: T | null) => void) | { current: T | null };

/**
 * A ref callback for a media element React draws: once React has taken the element out of the
 * page, its source is released. `keep` (a setter or a ref object) learns the element and then null,
 * as a plain ref would. Give the same callback on every render (a new one detaches and attaches again).
 */
export function mediaElementRef<T extends HTMLMediaElement>(keep?: Keeper<T>): (element: T | null) => (() => void) | undefined {
  const tell = (element: T | null) => {
    if (typeof keep === "function") keep(element);
    else if (keep) keep.current = element;
  };
  return (element) => {
    if (!element) return undefined;
    tell(element);
    return () => {
      tell(null);
      // React detaches the ref before it removes the element: by the next microtask the element is
      // out of the page, unless it stays (a development double call, a ref replaced).
      queueMicrotask(() => {
        if (!element.isConnected) releaseMedia(element);
      });
    };
  };
}

/** For a media element nothing else refers to. */
export const releasedOnRemoval = mediaElementRef();
