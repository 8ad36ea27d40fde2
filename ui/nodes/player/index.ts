// Playing videos: the player bar, the playback state of a video element, the player window's page
// and the owner side that opens a node's video there.
export { formatMediaTime } from "./model/mediaTime";
export { PlayerBar } from "./components/PlayerBar";
export type { PlayerBarProps, TrimControls, FrameGrabControls, FrameGrabPosition } from "./components/PlayerBar";
export { useVideoPlayer } from "./components/useVideoPlayer";
export type { VideoPlayer, VideoPlayerState, VideoPlayerOptions } from "./components/useVideoPlayer";
export { useFullscreenOwner, openVideoInPlayer } from "./wiring/fullscreenOwner";
export type { FullscreenOwner } from "./wiring/fullscreenOwner";
export { FullscreenVideoPlayer } from "./components/FullscreenVideoPlayer";
export type { PlayerSession, PlayerPageServices } from "./model/playerSession";
