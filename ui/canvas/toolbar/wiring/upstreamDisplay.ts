// How upstream references show, followed live: the settings screen may change it while the canvas is open.

import { useSyncExternalStore } from "react";
import { getUpstreamDisplay, subscribeUpstreamDisplay, type UpstreamDisplay } from "@/persistence";

export function useUpstreamDisplay(): UpstreamDisplay {
  return useSyncExternalStore(subscribeUpstreamDisplay, getUpstreamDisplay);
}
