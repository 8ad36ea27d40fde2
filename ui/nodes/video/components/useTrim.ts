// The video node's trim mode: the range, the drags of its two thumbs on the player bar, and saving
// the range as a new video node.

import { useMemo, useRef, useState, type PointerEvent } from "react";
import { pointerDragHandler } from "@/widgets";
import type { TrimControls, VideoPlayer } from "../../player";
import { movedRange, openingRange, timeOnBar, type TrimEnd, type TrimRange } from "../model/trim";
import { saveTrimmedSegment } from "../wiring/videoTools";
import { showCannotRun } from "./cannotRun";

/** A press this close to a thumb (in pixels) drags it; elsewhere it seeks. */
const THUMB_REACH_PX = 8;

interface TrimState extends TrimRange {
  mode: boolean;
  trimming: boolean;
}

const OFF: TrimState = { mode: false, start: 0, end: 0, trimming: false };

function knownDuration(video: HTMLVideoElement | null, player: VideoPlayer): number {
  const own = video?.duration ?? Number.NaN;
  return Number.isFinite(own) && own > 0 ? own : player.state.duration;
}

/** The thumb a press at `x` lands on, the nearer one when both are in reach. */
function thumbAt(x: number, bar: DOMRect, range: TrimRange, duration: number): TrimEnd | null {
  const xOf = (time: number) => bar.left + (time / duration) * bar.width;
  const toStart = Math.abs(x - xOf(range.start));
  const toEnd = Math.abs(x - xOf(range.end));
  if (Math.min(toStart, toEnd) > THUMB_REACH_PX) return null;
  return toStart < toEnd ? "start" : "end";
}

export function useTrim(nodeId: string, video: HTMLVideoElement | null, player: VideoPlayer): TrimControls {
  const [state, setState] = useState<TrimState>(OFF);
  const live = useRef({ state, video, player });
  live.current = { state, video, player };
  const dragging = useRef<{ end: TrimEnd; bar: DOMRect } | null>(null);

  const thumbDrag = useMemo(
    () =>
      pointerDragHandler({
        start: () => {
          live.current.video?.pause();
        },
        move: (event) => {
          const drag = dragging.current;
          const { video: element, player: bar } = live.current;
          const duration = knownDuration(element, bar);
          const time = drag && timeOnBar(event.clientX, drag.bar, duration);
          if (drag && time !== null) setState((current) => ({ ...current, ...movedRange(current, drag.end, time, duration) }));
        },
        // The video stays paused after a thumb drag: the user is choosing a range, not watching.
        end: () => {
          dragging.current = null;
        },
      }),
    [],
  );

  return {
    mode: state.mode,
    start: state.start,
    end: state.end,
    trimming: state.trimming,
    onToggle() {
      const { state: current, video: element, player: bar } = live.current;
      if (current.trimming) return;
      if (current.mode) {
        setState(OFF);
        return;
      }
      const range = openingRange(element?.currentTime ?? bar.state.currentTime, knownDuration(element, bar));
      if (range) setState({ mode: true, trimming: false, ...range });
      // The length of a video that could not be loaded stays unknown: say so instead of doing nothing.
      else if (bar.state.loadFailed) showCannotRun("裁剪");
    },
    onBarPress(event: PointerEvent<HTMLElement>, bar: HTMLElement) {
      const { state: current, video: element, player: shown } = live.current;
      const duration = knownDuration(element, shown);
      const rect = bar.getBoundingClientRect();
      const end = duration > 0 ? thumbAt(event.clientX, rect, current, duration) : null;
      if (end) {
        dragging.current = { end, bar: rect };
        thumbDrag(event);
        return;
      }
      const time = timeOnBar(event.clientX, rect, duration);
      if (time === null || !element) return;
      element.currentTime = time;
      shown.setShownTime(time);
    },
    onSave() {
      const { state: current, video: element } = live.current;
      if (!element || current.trimming) return;
      setState({ ...current, trimming: true });
      void saveTrimmedSegment(nodeId, current).then((saved) => setState((now) => (saved ? OFF : { ...now, trimming: false })));
    },
  };
}
