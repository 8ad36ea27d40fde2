// Core events the page listens to (the store plug-in's own events are in store.ts).

import { listen, type Unlisten } from "./bridge";
import type { AgentProgress, FullscreenVideoExit } from "./types";

/** Player window: a new session replaced the one it shows. */
export function onFullscreenVideoRefresh(handler: () => void): Unlisten {
  return listen("fullscreen-video-refresh", () => handler());
}

/** Owner window: the fullscreen session ended. */
export function onFullscreenVideoExit(handler: (exit: FullscreenVideoExit) => void): Unlisten {
  return listen<FullscreenVideoExit>("fullscreen-video-exit", (event) => handler(event.payload));
}

export function onAgentProgress(handler: (progress: AgentProgress) => void): Unlisten {
  return listen<AgentProgress>("parvel-agent-progress", (event) => handler(event.payload));
}
