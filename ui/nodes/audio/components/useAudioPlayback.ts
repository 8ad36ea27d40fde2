// The node's compact player. The audio element exists only while the node is shown in detail or
// plays, and preloads nothing, so a canvas of many audio nodes holds no media until one is used.

import { useCallback, useEffect, useRef, useState, type RefCallback, type SyntheticEvent } from "react";
import { spaceKey } from "@/widgets";

export interface AudioPlaybackOptions {
  url: string | null;
  detail: boolean;
  selected: boolean;
}

export interface AudioPlayback {
  /** Props of the audio element, or null while the node holds none. */
  element: AudioElementProps | null;
  playing: boolean;
  position: number;
  /** The element's duration once its metadata came, else null. */
  elementDuration: number | null;
  togglePlay(): void;
  seek(seconds: number): void;
}

export interface AudioElementProps {
  ref: RefCallback<HTMLAudioElement>;
  src: string;
  preload: "none";
  onPlay(): void;
  onPause(): void;
  onEnded(event: SyntheticEvent<HTMLAudioElement>): void;
  onTimeUpdate(event: SyntheticEvent<HTMLAudioElement>): void;
  onDurationChange(event: SyntheticEvent<HTMLAudioElement>): void;
}

const knownDuration = (value: number) => (Number.isFinite(value) && value > 0 ? value : null);

export function useAudioPlayback({ url, detail, selected }: AudioPlaybackOptions): AudioPlayback {
  const [audio, setAudio] = useState<HTMLAudioElement | null>(null);
  const [playing, setPlaying] = useState(false);
  /** Play was asked for while there was no element: it starts once the element exists. */
  const [startWanted, setStartWanted] = useState(false);
  const [position, setPosition] = useState(0);
  const [elementDuration, setElementDuration] = useState<number | null>(null);
  const positionRef = useRef(0);
  positionRef.current = position;

  const [shownUrl, setShownUrl] = useState(url);
  if (shownUrl !== url) {
    setShownUrl(url);
    setPlaying(false);
    setStartWanted(false);
    setPosition(0);
    setElementDuration(null);
  }

  const ref = useCallback<RefCallback<HTMLAudioElement>>((element) => {
    // A fresh element starts where the node's player stood.
    if (element && positionRef.current > 0) element.currentTime = positionRef.current;
    setAudio(element);
  }, []);

  useEffect(() => {
    if (!startWanted || !audio) return;
    setStartWanted(false);
    audio.play().catch(() => {});
  }, [startWanted, audio]);

  const togglePlay = useCallback(() => {
    if (url === null) return;
    if (!audio) setStartWanted(true);
    else if (audio.paused) audio.play().catch(() => {});
    else audio.pause();
  }, [url, audio]);

  const seek = useCallback(
    (seconds: number) => {
      if (audio) audio.currentTime = seconds;
      setPosition(seconds);
    },
    [audio],
  );

  const latestToggle = useRef(togglePlay);
  latestToggle.current = togglePlay;
  const tappable = selected && url !== null;
  useEffect(() => {
    if (!tappable) return;
    return spaceKey().onTap(() => {
      latestToggle.current();
      return true;
    });
  }, [tappable]);

  const holdsElement = url !== null && (detail || playing || startWanted);
  const element: AudioElementProps | null = holdsElement
    ? {
        ref,
        src: url,
        preload: "none",
        onPlay: () => setPlaying(true),
        onPause: () => setPlaying(false),
        onEnded: (event) => {
          setPlaying(false);
          event.currentTarget.currentTime = 0;
          setPosition(0);
        },
        onTimeUpdate: (event) => setPosition(event.currentTarget.currentTime),
        onDurationChange: (event) => setElementDuration(knownDuration(event.currentTarget.duration)),
      }
    : null;

  return { element, playing, position, elementDuration, togglePlay, seek };
}
