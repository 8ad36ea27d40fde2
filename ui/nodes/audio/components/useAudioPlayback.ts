// The node's compact player. The audio element exists only while the node is shown in detail or
// plays, and preloads nothing, so a canvas of many audio nodes holds no media until one is used.
// It takes its source only once playback is asked for: a source makes the web view set up a
// decoder, which blocks the page for a while (the first time for most of a second). A node the
// canvas stops drawing while it plays plays on, and is drawn again playing; one let go of away from
// its start comes back there.

import { useCallback, useEffect, useRef, useState, type RefCallback } from "react";
import { keptPlaying, keptPosition, releaseMedia } from "@/kit";
import { keptMediaKey, useKeptMediaRef } from "../../frame";
import { spaceKey } from "@/widgets";

export interface AudioPlaybackOptions {
  workflowId: string;
  nodeId: string;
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

/** The element's source is set by the hook: the element in use may be one drawn before. */
export interface AudioElementProps {
  ref: RefCallback<HTMLAudioElement>;
  preload: "none";
}

const knownDuration = (value: number) => (Number.isFinite(value) && value > 0 ? value : null);

export function useAudioPlayback({ workflowId, nodeId, url, detail, isSelected }: AudioPlaybackOptions): AudioPlayback {
  const key = keptMediaKey(workflowId, nodeId);
  const [audio, setAudio] = useState<HTMLAudioElement | null>(null);
  // Playing on since before the node was drawn: its element comes back with the first drawing.
  const [playing, setPlaying] = useState(() => keptPlaying(key));
  /** Play was asked for while there was no element: it starts once the element exists. */
  const [startWanted, setStartWanted] = useState(false);
  /** The element holds the source: from the first play until the element goes. */
  const [sourced, setSourced] = useState(() => keptPlaying(key));
  const [position, setPosition] = useState(() => keptPosition(key));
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

  // The element goes with the detail (or the node): a sourced one lets go of its file then, unless it plays.
  const ref = useKeptMediaRef<HTMLAudioElement>(workflowId, nodeId, setAudio);

  useEffect(() => {
    if (!audio) return;
    const follows: [string, () => void][] = [
      ["play", () => setPlaying(true)],
      ["pause", () => setPlaying(false)],
      [
        "ended",
        () => {
          setPlaying(false);
          audio.currentTime = 0;
          setPosition(0);
        },
      ],
      ["timeupdate", () => setPosition(audio.currentTime)],
      ["durationchange", () => setElementDuration(knownDuration(audio.duration))],
    ];
    for (const [type, handler] of follows) audio.addEventListener(type, handler);
    if (audio.hasAttribute("src")) setElementDuration(knownDuration(audio.duration));
    return () => {
      for (const [type, handler] of follows) audio.removeEventListener(type, handler);
    };
  }, [audio]);

  useEffect(() => {
    if (!audio) return;
    const wanted = sourced ? url : null;
    if (wanted === null) releaseMedia(audio);
    else if (audio.getAttribute("src") !== wanted) audio.setAttribute("src", wanted);
  }, [audio, sourced, url]);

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
  const element: AudioElementProps | null = holdsElement ? { ref, preload: "none" } : null;

  return { element, playing, position, elementDuration, togglePlay, seek };
}
