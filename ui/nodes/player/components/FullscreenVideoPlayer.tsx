// The player window's page: plays the core's playback session, reads it again when another video is
// opened into the window, and hands the position and play state back when it closes.

import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { mediaElementRef } from "@/kit";
import { LOAD_FAILED_TEXT } from "../model/loadFailed";
import { isVideoPlaying } from "../model/playerMath";
import type { PlayerPageServices, PlayerSession } from "../model/playerSession";
import { PlayerBar } from "./PlayerBar";
import { usePointerIdle } from "./usePointerIdle";
import { useVideoPlayer } from "./useVideoPlayer";
import "./fullscreenPlayer.css";

const IDLE_AFTER_MS = 5_000;
const CLOSE_HINT = "按 Esc 或双击关闭";
/** The player's video counts as selected: a Space tap always toggles it. */
const PLAYER_OPTIONS = { isSelected: () => true };
const HAVE_METADATA = 1;
const HAVE_FUTURE_DATA = 3;

/** One reading of the session; a new one each time, so a refresh starts the video over. */
interface ShownSession {
  session: PlayerSession;
  serial: number;
}

export function FullscreenVideoPlayer({ services }: { services: PlayerPageServices }) {
  const [shown, setShown] = useState<ShownSession | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [ready, setReady] = useState(false);
  const [startRefused, setStartRefused] = useState(false);
  const [video, setVideo] = useState<HTMLVideoElement | null>(null);
  // A refresh replaces the element: the one it replaces lets go of its video.
  const videoRef = useMemo(() => mediaElementRef<HTMLVideoElement>(setVideo), []);
  const idle = usePointerIdle(IDLE_AFTER_MS);
  const player = useVideoPlayer(video, shown?.session.url ?? null, PLAYER_OPTIONS);

  useEffect(() => {
    let reads = 0;
    let live = true;
    const read = () => {
      const serial = ++reads;
      setError(null);
      setReady(false);
      setStartRefused(false);
      services.readSession().then(
        (session) => live && serial === reads && setShown({ session, serial }),
        (failure: unknown) => live && serial === reads && setError(String(failure)),
      );
    };
    read();
    const stopListening = services.onRefresh(read);
    return () => {
      live = false;
      stopListening();
    };
  }, [services]);

  useEffect(() => {
    // Right after a refresh the replaced element, already gone, may still be the one held here.
    if (!video?.isConnected || !shown) return;
    const { start_time: startTime, autoplay } = shown.session;
    const applyStart = () => {
      if (startTime > 0) video.currentTime = startTime;
    };
    const markReady = () => setReady(true);
    if (video.readyState >= HAVE_METADATA) applyStart();
    else video.addEventListener("loadedmetadata", applyStart, { once: true });
    if (video.readyState >= HAVE_FUTURE_DATA) markReady();
    else video.addEventListener("canplay", markReady, { once: true });
    if (autoplay) {
      video.play().catch((refusal: unknown) => {
        // Left paused: the bar stays up so that its play button shows why and starts it.
        console.warn("the player could not start the video", refusal);
        setStartRefused(true);
      });
    }
    return () => {
      video.removeEventListener("loadedmetadata", applyStart);
      video.removeEventListener("canplay", markReady);
    };
  }, [video, shown]);

  const closing = useRef(false);
  const latestVideo = useRef(video);
  latestVideo.current = video;
  const close = useCallback(() => {
    if (closing.current) return;
    closing.current = true;
    const element = latestVideo.current;
    const playing = element !== null && isVideoPlaying(element);
    element?.pause();
    services
      .close({ currentTime: element?.currentTime || 0, playing })
      .catch((failure: unknown) => setError(String(failure)))
      .finally(() => {
        closing.current = false;
      });
  }, [services]);

  // Escape closes the player before anything else of the page hears it, from the first drawing on:
  // an effect that waited for the paint would miss an Escape pressed as soon as the player shows.
  useLayoutEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.repeat) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      close();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, [close]);

  return (
    <div className={`fullscreen-player${idle ? " fullscreen-player--idle" : ""}`} data-player-ready={ready ? "" : undefined}>
      {shown && (
        <video
          key={shown.serial}
          ref={videoRef}
          className={`fullscreen-player__video${ready ? " fullscreen-player__video--ready" : ""}`}
          src={shown.session.url}
          preload="auto"
          playsInline
          onDoubleClick={close}
        />
      )}
      {shown && ready && (!idle || (startRefused && !player.state.playing)) && (
        <PlayerBar player={player} variant="fullscreen" isFullscreen onToggleFullscreen={close} className="fullscreen-player__bar" />
      )}
      {error !== null ? (
        <div className="fullscreen-player__message" role="alert">
          <p>{error}</p>
          <button type="button" onClick={close}>
            关闭
          </button>
        </div>
      ) : !shown ? (
        <div className="fullscreen-player__message">加载中…</div>
      ) : (
        player.state.loadFailed && (
          // Over the hidden video, which still takes the double-click through it.
          <div className="fullscreen-player__message fullscreen-player__message--through" role="alert">
            <p>{LOAD_FAILED_TEXT}</p>
            <p className="fullscreen-player__hint">{CLOSE_HINT}</p>
          </div>
        )
      )}
    </div>
  );
}
