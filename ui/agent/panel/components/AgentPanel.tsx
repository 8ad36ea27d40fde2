// The floating form of the agent panel: moved by its handle, resized from its bottom-left corner,
// docked when released against the window's right edge.

import { useEffect, useRef, useState, type CSSProperties } from "react";
import { useStore } from "zustand";
import { pointerDragHandler } from "@/widgets";
import {
  clampPanelPosition,
  clampPanelSize,
  panelPosition,
  resizedFromCorner,
  touchesRightEdge,
  type Position,
  type Size,
} from "../model/geometry";
import { panelArrival, type Arrival } from "../store/arrival";
import { savePanelPref, usePanelPref } from "../wiring/panelPrefs";
import { PanelHeader } from "./PanelHeader";
import { Transcript } from "./Transcript";
import { useWindowSize } from "./useWindowSize";

const DOCK_HOT_CLASS = "is-dock-hot";

interface Live {
  position?: Position;
  size?: Size;
}

function markDockHot(hot: boolean): void {
  document.documentElement.classList.toggle(DOCK_HOT_CLASS, hot);
}

function dock(): void {
  savePanelPref("agentPanelMode", "dock");
}

/** Saves where a drag left the panel, docking it when it touches the right edge and may dock. */
function settle(position: Position, size: Size, window: Size, mayDock: boolean): void {
  savePanelPref("agentPanelPosition", position);
  if (mayDock && touchesRightEdge(position.left, size, window)) dock();
}

export function AgentPanel() {
  const win = useWindowSize();
  const savedSize = usePanelPref("agentPanelSize");
  const savedPosition = usePanelPref("agentPanelPosition");
  const [live, setLive] = useState<Live | null>(null);
  const size = clampPanelSize(live?.size ?? savedSize, win);
  const position = live?.position ? clampPanelPosition(live.position, size, win) : panelPosition(savedPosition, size, win);
  const latest = useRef({ size, position, win, savedPosition });
  latest.current = { size, position, win, savedPosition };
  const arriving = useArrival(size, win, setLive);

  const startMove = useRef(
    (() => {
      let origin = { x: 0, y: 0, left: 0, top: 0 };
      return pointerDragHandler({
        start(event) {
          origin = { x: event.clientX, y: event.clientY, ...latest.current.position };
        },
        move(event) {
          const { size, win } = latest.current;
          const next = clampPanelPosition({ left: origin.left + event.clientX - origin.x, top: origin.top + event.clientY - origin.y }, size, win);
          markDockHot(touchesRightEdge(next.left, size, win));
          setLive({ position: next });
        },
        end(_event, cancelled) {
          markDockHot(false);
          const { size, win, position } = latest.current;
          if (!cancelled) settle(position, size, win, true);
          setLive(null);
        },
      });
    })(),
  ).current;

  const startResize = useRef(
    (() => {
      let origin = { x: 0, y: 0, width: 0, height: 0, left: undefined as number | undefined };
      return pointerDragHandler({
        start(event) {
          const { size, position, savedPosition } = latest.current;
          origin = { x: event.clientX, y: event.clientY, ...size, left: savedPosition ? position.left : undefined };
        },
        move(event) {
          const next = resizedFromCorner(origin, event.clientX - origin.x, event.clientY - origin.y, latest.current.win);
          const { left, ...nextSize } = next;
          setLive({ size: nextSize, position: left === undefined ? undefined : { left, top: latest.current.position.top } });
        },
        end(_event, cancelled) {
          const { size, position, win, savedPosition } = latest.current;
          if (!cancelled) {
            savePanelPref("agentPanelSize", size);
            if (savedPosition) savePanelPref("agentPanelPosition", clampPanelPosition(position, size, win));
          }
          setLive(null);
        },
      });
    })(),
  ).current;

  const style: CSSProperties = { left: position.left, top: position.top, width: size.width, height: size.height };
  if (arriving) style.transformOrigin = `${arriving.grabX}px ${arriving.grabY}px`;
  return (
    <section className={`agent-panel is-floating${arriving ? " is-arriving" : ""}`} aria-label="Agent 状态" style={style}>
      <PanelHeader onMovePress={startMove} />
      <Transcript />
      <span className="agent-panel-resize" aria-label="拖动调整大小" onPointerDown={startResize} />
    </section>
  );
}

/** Follows the pointer after a tear-off from the dock until the button is let go. */
function useArrival(size: Size, win: Size, setLive: (live: Live | null) => void): Arrival | null {
  const arrival = useStore(panelArrival);
  const latest = useRef({ size, win });
  latest.current = { size, win };
  useEffect(() => {
    if (!arrival) return;
    let position: Position | null = null;
    const at = (event: PointerEvent) =>
      clampPanelPosition({ left: event.clientX - arrival.grabX, top: event.clientY - arrival.grabY }, latest.current.size, latest.current.win);
    const finish = (mayDock: boolean) => {
      stop();
      markDockHot(false);
      if (position) settle(position, latest.current.size, latest.current.win, mayDock);
      setLive(null);
      panelArrival.setState(null, true);
    };
    const onMove = (event: PointerEvent) => {
      position = at(event);
      // A move with no button held: the release happened where no listener saw it.
      if (event.buttons === 0) return finish(true);
      markDockHot(touchesRightEdge(position.left, latest.current.size, latest.current.win));
      setLive({ position });
    };
    const onUp = (event: PointerEvent) => {
      position = at(event);
      finish(true);
    };
    const onCancel = () => finish(false);
    const stop = () => {
      window.removeEventListener("pointermove", onMove, true);
      window.removeEventListener("pointerup", onUp, true);
      window.removeEventListener("pointercancel", onCancel, true);
      window.removeEventListener("blur", onCancel);
    };
    window.addEventListener("pointermove", onMove, true);
    window.addEventListener("pointerup", onUp, true);
    window.addEventListener("pointercancel", onCancel, true);
    window.addEventListener("blur", onCancel);
    return stop;
  }, [arrival, setLive]);
  return arrival;
}
