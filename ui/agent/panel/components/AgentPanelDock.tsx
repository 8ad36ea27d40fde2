// The docked form of the agent panel: a full-height column at the canvas's right, drawn in the
// canvas view's side column so that the canvas (its controls and minimap too) ends where it begins.
// Resized from its left edge and torn off into the floating form by its move handle.

import { useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { createPortal } from "react-dom";
import { pointerDragHandler } from "@/widgets";
import { clampDockWidth, clampPanelSize } from "../model/geometry";
import { panelArrival } from "../store/arrival";
import { panelPref, savePanelPref, usePanelPref } from "../wiring/panelPrefs";
import { PanelHeader } from "./PanelHeader";
import { Transcript } from "./Transcript";
import { useWindowSize } from "./useWindowSize";

/** Movement after which a press on the move handle tears the panel off. */
const TEAR_OFF_PX = 2;

/** Tears the panel off: the floating form appears where the handle is held and follows the pointer. */
function tearOff(event: PointerEvent, handle: DOMRect, dock: DOMRect): void {
  const window_ = { width: window.innerWidth, height: window.innerHeight };
  const floating = clampPanelSize(panelPref("agentPanelSize"), window_);
  const fromRight = dock.right - (handle.left + handle.width / 2);
  const fromTop = handle.top + handle.height / 2 - dock.top;
  const grabX = floating.width - fromRight;
  savePanelPref("agentPanelPosition", { left: event.clientX - grabX, top: event.clientY - fromTop });
  panelArrival.setState({ grabX, grabY: fromTop }, true);
  savePanelPref("agentPanelMode", "float");
  savePanelPref("showAgentPanel", true);
}

function useTearOff(dockRef: React.RefObject<HTMLElement | null>) {
  return (press: ReactPointerEvent<HTMLElement>) => {
    if (press.button !== 0 || !dockRef.current) return;
    const handle = press.currentTarget.getBoundingClientRect();
    const dock = dockRef.current.getBoundingClientRect();
    const start = { x: press.clientX, y: press.clientY };
    press.preventDefault();
    const onMove = (event: PointerEvent) => {
      if (Math.hypot(event.clientX - start.x, event.clientY - start.y) < TEAR_OFF_PX) return;
      stop();
      tearOff(event, handle, dock);
    };
    const stop = () => {
      window.removeEventListener("pointermove", onMove, true);
      window.removeEventListener("pointerup", stop, true);
      window.removeEventListener("pointercancel", stop, true);
    };
    window.addEventListener("pointermove", onMove, true);
    window.addEventListener("pointerup", stop, true);
    window.addEventListener("pointercancel", stop, true);
  };
}

export function AgentPanelDock({ column }: { column: HTMLElement }) {
  const win = useWindowSize();
  const saved = usePanelPref("agentPanelDockWidth");
  const [liveWidth, setLiveWidth] = useState<number | null>(null);
  const width = clampDockWidth(liveWidth ?? saved, win);
  const dockRef = useRef<HTMLElement | null>(null);
  const latest = useRef({ width, win });
  latest.current = { width, win };

  const startResize = useRef(
    (() => {
      let origin = { x: 0, width: 0 };
      return pointerDragHandler({
        start(event) {
          origin = { x: event.clientX, width: latest.current.width };
        },
        move(event) {
          setLiveWidth(clampDockWidth(origin.width - (event.clientX - origin.x), latest.current.win));
        },
        end(_event, cancelled) {
          if (!cancelled) savePanelPref("agentPanelDockWidth", latest.current.width);
          setLiveWidth(null);
        },
      });
    })(),
  ).current;

  const onMovePress = useTearOff(dockRef);
  return createPortal(
    <section className="agent-panel is-docked" aria-label="Agent 状态(停靠)" style={{ width }} ref={dockRef}>
      <span className="agent-dock-resize" aria-label="拖动调整宽度" onPointerDown={startResize} />
      <PanelHeader onMovePress={onMovePress} />
      <Transcript />
    </section>,
    column,
  );
}
