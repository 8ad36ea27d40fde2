// The player window's page, reaching the core's playback session through the native commands.

import { FullscreenVideoPlayer, type PlayerPageServices } from "@/nodes";
import { closeFullscreenVideo, getFullscreenVideo, onFullscreenVideoRefresh } from "@/native";

declare global {
  interface Window {
    /** Set by the head script of index.html in the player window. */
    __PLAYER_EARLY_ESCAPE__?: () => boolean;
  }
}

const nativePlayerServices: PlayerPageServices = {
  readSession: getFullscreenVideo,
  onRefresh: onFullscreenVideoRefresh,
  close: (position) => closeFullscreenVideo(position),
  escapedBeforeDrawn: () => window.__PLAYER_EARLY_ESCAPE__?.() ?? false,
};

export function PlayerPage() {
  return <FullscreenVideoPlayer services={nativePlayerServices} />;
}
