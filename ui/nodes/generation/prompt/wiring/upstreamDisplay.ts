// How reference chips show: thumbnails ("thumb") or "@" text ("chip"), following the setting.

import { useSyncExternalStore } from "react";
import { getUpstreamDisplay, subscribeUpstreamDisplay, type UpstreamDisplay } from "@/persistence";

export function useUpstreamDisplay(): UpstreamDisplay {
  return useSyncExternalStore(subscribeUpstreamDisplay, getUpstreamDisplay);
}
