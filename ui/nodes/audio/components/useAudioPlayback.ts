// The node's compact player. The audio element exists only while the node is shown in detail or
// plays, and preloads nothing, so a canvas of many audio nodes holds no media until one is used.
// It takes its source only once playback is asked for: a source makes the web view set up a
// decoder, which blocks the page for a while (the first time for most of a second).

import { useCallback, useEffect, useMemo, useRef, useState, type RefCallback, type SyntheticEvent } from "react";
import { mediaElementRef } from "@/kit";
import { spaceKey } from "@/widgets";

export interface AudioPlaybackOptions {
  url: string | null;
  detail: boolean;
  /** Whether the node is selected, asked when a Space tap comes. */
  isSelected(): boolean;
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
  /** Absent until playback is asked for. */
  src: string | undefined;
  preload: "none";
  onPlay(): void;
  onPause(): void;
  onEnded(event: SyntheticEvent<HTMLAudioElement>): void;
  onTimeUpdate(event: SyntheticEvent<HTMLAudioElement>): void;
  onDurationChange(event: SyntheticEvent<HTMLAudioElement>): void;
}

const knownDuration = (value: number) => (Number.isFinite(value) && value > 0 ? value : null);

export function useAudioPlayback({ url, detail, isSelected }: AudioPlaybackOptions): AudioPlayback {
  const [audio, setAudio] = useState<HTMLAudioElement | null>(null);
  const [playing, setPlaying] = useState(false);
  /** Play was asked for while there was no element: it starts once the element exists. */
  const [startWanted, setStartWanted] = useState(false);
  /** The element holds the source: from the first play until the element goes. */
  const [sourced, setSourced] = useState(false);
  const [position, setPosition] = useState(0);
  const [elementDuration, setElementDuration] = useState<number | null>(null);
  const positionRef = useRef(0);
  positionRef.current = position;

  const [shownUrl, setShownUrl] = useState(url);
  if (shownUrl !== url) {
    setShownUrl(url);
    setPlaying(false);
    setStartWanted(false);
    setSourced(false);
    setPosition(0);
    setElementDuration(null);
  }

  // The element goes with the detail (or the node): a sourced one lets go of its file then.
  const ref = useMemo<RefCallback<HTMLAudioElement>>(() => mediaElementRef(setAudio), []);

  useEffect(() => {
    if (!startWanted || !audio || !sourced) return;
    setStartWanted(false);
    // A freshly sourced element starts where the node's player stood.
    if (positionRef.current > 0) audio.currentTime = positionRef.current;
    audio.play().catch(() => {});
  }, [startWanted, audio, sourced]);

  const togglePlay = useCallback(() => {
    if (url === null) return;
    if (!audio || !sourced) {
      setSourced(true);
      setStartWanted(true);
    } else if (audio.paused) audio.play().catch(() => {});
    else audio.pause();
  }, [url, audio, sourced]);

  const seek = useCallback(
    (seconds: number) => {
      if (audio) audio.currentTime = seconds;
      setPosition(seconds);
    },
    [audio],
  );

  const latest = useRef({ togglePlay, isSelected });
  latest.current = { togglePlay, isSelected };
  const hasUrl = url !== null;
  // Whether the node is selected is asked when the tap comes, not when the node was last drawn:
  // a tap right after the click that selected it may come before the node is drawn selected.
  useEffect(() => {
    if (!hasUrl) return;
    return spaceKey().onTap(() => {
      if (!latest.current.isSelected()) return false;
      latest.current.togglePlay();
      return true;
    });
  }, [hasUrl]);

  const holdsElement = url !== null && (detail || playing || startWanted);
  if (!holdsElement && sourced) setSourced(false);
  const element: AudioElementProps | null = holdsElement
    ? {
        ref,
        src: sourced ? url : undefined,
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
