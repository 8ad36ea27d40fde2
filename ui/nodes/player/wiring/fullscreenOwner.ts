// The owner side of the fullscreen player: a video node opens its video in the player window and
// carries on from where the player stopped.

import { useCallback, useEffect, useMemo, useRef, useSyncExternalStore } from "react";
import { pushEscapeHandler, showErrorToast } from "@/widgets";
import { isVideoPlaying } from "../model/playerMath";
import {
  closePlayerSession,
  latestSessionOwner,
  listenForExit,
  openPlayerSession,
  watchLatestOwner,
  type ExitListener,
} from "./fullscreenSessions";

export interface FullscreenOwner {
  isFullscreen: boolean;
  toggleFullscreen(): void;
}

/**
 * Toggles are ignored for this long after an opening starts, also once the player is open: the
 * second click of a quick double click would otherwise close the player it has just opened.
 */
const OPEN_GUARD_MS = 2_000;

export function useFullscreenOwner(_nodeId: string, video: HTMLVideoElement | null, url: string | null): FullscreenOwner {
  const latest = useRef({ video, url });
  latest.current = { video, url };
  const guardUntil = useRef(0);
  /** The running open call, if any, and whether a close was asked for meanwhile. */
  const opening = useRef<{ closeWhenOpen: boolean } | null>(null);

  // This node's identity as a session owner: it takes the exit report of a session it opened last.
  const onExit = useMemo<ExitListener>(
    () => (exit) => {
      const element = latest.current.video;
      if (!element) return;
      if (typeof exit.current_time === "number" && Number.isFinite(exit.current_time)) element.currentTime = exit.current_time;
      if (exit.playing) element.play().catch(() => {});
      else element.pause();
    },
    [],
  );
  useEffect(() => listenForExit(onExit), [onExit]);
  const isFullscreen = useSyncExternalStore(watchLatestOwner, () => latestSessionOwner() === onExit);

  /** Closes this node's player, or once it is open when its open call still runs. */
  const close = useCallback(() => {
    if (opening.current) opening.current.closeWhenOpen = true;
    else if (latestSessionOwner() === onExit) void closePlayerSession(onExit);
  }, [onExit]);

  const toggleFullscreen = useCallback(() => {
    if (performance.now() < guardUntil.current) return;
    if (latestSessionOwner() === onExit) {
      close();
      return;
    }
    const { video: element, url: shown } = latest.current;
    if (!shown) return;
    guardUntil.current = performance.now() + OPEN_GUARD_MS;
    const wasPlaying = element !== null && isVideoPlaying(element);
    element?.pause();
    const startTime = element && Number.isFinite(element.currentTime) ? element.currentTime : 0;
    const call = { closeWhenOpen: false };
    opening.current = call;
    openPlayerSession(onExit, shown, startTime, wasPlaying).then(
      () => {
        opening.current = null;
        if (call.closeWhenOpen) close();
      },
      (error: unknown) => {
        opening.current = null;
        // Nothing opened: the next toggle may try again at once.
        guardUntil.current = 0;
        showErrorToast(error, "无法打开全屏播放器");
        if (wasPlaying) element?.play().catch(() => {});
      },
    );
  }, [onExit, close]);

  // Escape in this window closes the player while this node's video is in it, also while it opens.
  useEffect(() => (isFullscreen ? pushEscapeHandler(close) : undefined), [isFullscreen, close]);

  return useMemo(() => ({ isFullscreen, toggleFullscreen }), [isFullscreen, toggleFullscreen]);
}

/** Plays a stored video in the player from its start (the asset library); no node follows it. */
export function openVideoInPlayer(url: string): Promise<void> {
  return openPlayerSession(null, url, 0, true).catch(() => {});
}
