// The player window's page, reaching the core's playback session through the native commands.

import { FullscreenVideoPlayer, type PlayerPageServices } from "@/nodes";
import { closeFullscreenVideo, getFullscreenVideo, onFullscreenVideoRefresh } from "@/native";

const nativePlayerServices: PlayerPageServices = {
  readSession: getFullscreenVideo,
  onRefresh: onFullscreenVideoRefresh,
  close: (position) => closeFullscreenVideo(position),
};

export function PlayerPage() {
  return <FullscreenVideoPlayer services={nativePlayerServices} />;
}
