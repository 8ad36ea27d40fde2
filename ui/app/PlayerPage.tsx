// The fullscreen player's page: plays the video of the core's playback session, reads it again
// when a new session replaces it, and hands the position and play state back when it closes.
import { useCallback, useEffect, useRef, useState } from "react";
import {
  closeFullscreenVideo,
  getFullscreenVideo,
  onFullscreenVideoRefresh,
  type FullscreenVideoSession,
} from "@/native";

export function PlayerPage() {
  const video = useRef<HTMLVideoElement>(null);
  // Each reading of the session gets a new <video>, so a refreshed session starts afresh.
  const [loaded, setLoaded] = useState<{ session: FullscreenVideoSession; serial: number } | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let serial = 0;
    const read = () =>
      getFullscreenVideo().then(
        (session) => {
          serial += 1;
          setLoaded({ session, serial });
          setError(null);
        },
        (message) => setError(String(message)),
      );
    void read();
    return onFullscreenVideoRefresh(() => void read());
  }, []);

  const close = useCallback(() => {
    const element = video.current;
    void closeFullscreenVideo(element ? { currentTime: element.currentTime, playing: !element.paused } : undefined);
  }, []);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [close]);

  return (
    <div className="player-page" style={{ position: "fixed", inset: 0, background: "#000" }}>
      {loaded && (
        <video
          key={loaded.serial}
          ref={video}
          data-player-video=""
          src={loaded.session.url}
          autoPlay={loaded.session.autoplay}
          controls
          style={{ width: "100%", height: "100%" }}
          onLoadedMetadata={(event) => {
            event.currentTarget.currentTime = loaded.session.start_time;
          }}
        />
      )}
      {error && <p role="alert">{error}</p>}
      <button type="button" data-player-close="" onClick={close} style={{ position: "absolute", top: 8, right: 8 }}>
        关闭
      </button>
    </div>
  );
}
