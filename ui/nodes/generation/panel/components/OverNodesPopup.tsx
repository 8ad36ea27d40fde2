// A list opened from a node's panel is drawn over everything on the canvas: a node's own handles,
// and the selection's toolbar, which the canvas draws over every node. So the list is not drawn
// inside its node but in a layer of the canvas above them, held against its trigger (at the
// trigger's scale) in every frame while it is open. In the full-window panel it stays in place.

import { useLayoutEffect, useRef, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";
import { useOptionsStore } from "@xyflow/react";

export interface OverNodesPopupProps {
  trigger: RefObject<HTMLElement | null>;
  /** Opens above the trigger rather than below it. */
  up: boolean;
  children: ReactNode;
}

/** Places the layer at the trigger's edge, in the canvas's box. */
function place(layer: HTMLElement, trigger: HTMLElement, canvas: HTMLElement, up: boolean) {
  const box = trigger.getBoundingClientRect();
  const area = canvas.getBoundingClientRect();
  const scale = trigger.offsetWidth > 0 ? box.width / trigger.offsetWidth : 1;
  const style = layer.style;
  style.left = `${box.left - area.left}px`;
  style.top = up ? "" : `${box.bottom - area.top}px`;
  style.bottom = up ? `${area.bottom - box.top}px` : "";
  style.transformOrigin = up ? "0 100%" : "0 0";
  style.transform = `scale(${scale})`;
}

export function OverNodesPopup({ trigger, up, children }: OverNodesPopupProps) {
  const canvas = useOptionsStore((state) => state.domNode);
  const layerRef = useRef<HTMLDivElement>(null);
  const onCanvas = !!canvas && !!trigger.current?.closest(".react-flow__node");

  useLayoutEffect(() => {
    const [layer, anchor] = [layerRef.current, trigger.current];
    if (!onCanvas || !layer || !anchor || !canvas) return;
    place(layer, anchor, canvas, up);
    // The node moves under an open list when the canvas pans or zooms by the wheel, or its node is
    // moved by another hand: the list goes with its trigger.
    let frame = requestAnimationFrame(function follow() {
      place(layer, anchor, canvas, up);
      frame = requestAnimationFrame(follow);
    });
    return () => cancelAnimationFrame(frame);
  }, [onCanvas, canvas, trigger, up]);

  if (!onCanvas) return <>{children}</>;
  return createPortal(
    <div ref={layerRef} className={`gen-popup-layer nodrag nowheel${up ? " gen-popup-layer--up" : ""}`}>
      {children}
    </div>,
    canvas,
  );
}
