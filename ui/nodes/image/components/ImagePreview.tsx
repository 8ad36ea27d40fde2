// One image over the whole window below the title bar: the wheel zooms it, a drag pans it when
// zoomed in, Escape closes it. The title bar's centre group is hidden meanwhile.

import { useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { createPortal } from "react-dom";
import { hideTitleBarCentre } from "@/canvas";
import { pushEscapeHandler } from "@/widgets";
import { clampPan, zoomAfterWheel, type Extent } from "../model/previewZoom";

export interface ImagePreviewProps {
  url: string;
  onClose: () => void;
}

interface View {
  zoom: number;
  x: number;
  y: number;
}

export function ImagePreview({ url, onClose }: ImagePreviewProps) {
  const stageRef = useRef<HTMLDivElement>(null);
  const imageRef = useRef<HTMLImageElement>(null);
  const [view, setView] = useState<View>({ zoom: 1, x: 0, y: 0 });

  useEffect(() => {
    hideTitleBarCentre(true);
    return () => hideTitleBarCentre(false);
  }, []);
  useEffect(() => pushEscapeHandler(() => onClose()), [onClose]);
  useEffect(() => setView({ zoom: 1, x: 0, y: 0 }), [url]);

  /** The view with its offset held inside what the zoomed image covers. */
  const held = (next: View): View => {
    const image = imageRef.current;
    const stage = stageRef.current;
    if (!image || !stage) return next;
    const laidOut: Extent = { width: image.offsetWidth, height: image.offsetHeight };
    const available: Extent = { width: stage.clientWidth, height: stage.clientHeight };
    return { zoom: next.zoom, ...clampPan(next, laidOut, next.zoom, available) };
  };
  const heldRef = useRef(held);
  heldRef.current = held;

  useEffect(() => {
    // A native listener: the page must not scroll or zoom with the wheel while the view is open.
    const stage = stageRef.current;
    if (!stage) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setView((current) => heldRef.current({ ...current, zoom: zoomAfterWheel(current.zoom, event.deltaY) }));
    };
    stage.addEventListener("wheel", onWheel, { passive: false });
    return () => stage.removeEventListener("wheel", onWheel);
  }, []);

  const onPointerDown = (event: ReactPointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || view.zoom <= 1) return;
    event.preventDefault();
    const start = { x: event.clientX, y: event.clientY, from: view };
    const move = (moved: PointerEvent) =>
      setView(heldRef.current({ zoom: start.from.zoom, x: start.from.x + moved.clientX - start.x, y: start.from.y + moved.clientY - start.y }));
    const end = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
  };

  return createPortal(
    <div className="image-preview" role="dialog" aria-label="全屏预览图片">
      <div ref={stageRef} className={`image-preview__stage${view.zoom > 1 ? " is-zoomed" : ""}`} onPointerDown={onPointerDown}>
        <img
          ref={imageRef}
          className="image-preview__image"
          src={url}
          alt=""
          draggable={false}
          style={{ transform: `translate(${view.x}px, ${view.y}px) scale(${view.zoom})` }}
        />
      </div>
      <div className="image-preview__hint">Esc 关闭</div>
    </div>,
    document.body,
  );
}
