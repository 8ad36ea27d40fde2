// When a video node's element holds its source: only while it is shown in detail, or while it
// plays or stands away from the start, so that nodes out of view hold no decoder.

export interface ElementSnapshot {
  /** The element's source attribute; "" when it has none. */
  src: string;
  paused: boolean;
  currentTime: number;
  /** HTMLMediaElement.readyState and networkState. */
  readyState: number;
  networkState: number;
}

export type SourceAction = "none" | "attach" | "reload" | "detach";

const HAVE_NOTHING = 0;
const NETWORK_LOADING = 2;

/** What to do with the element's source after the node's detail state or URL changed. */
export function sourceAction(element: ElementSnapshot, url: string | null, detail: boolean): SourceAction {
  const holds = element.src !== "";
  if (url === null) return holds ? "detach" : "none";
  // A source in use follows the node's video when it is replaced, whatever the playback state.
  if (holds && element.src !== url) return "attach";
  if (!element.paused || element.currentTime !== 0) return "none";
  if (!detail) return holds ? "detach" : "none";
  if (!holds) return "attach";
  return element.readyState === HAVE_NOTHING && element.networkState !== NETWORK_LOADING ? "reload" : "none";
}
