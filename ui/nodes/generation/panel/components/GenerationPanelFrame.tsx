// The generation panel under a node: its references row (with the fullscreen toggle), the prompt
// and the toolbar, sized to the zoom and kept inside the canvas, or moved into a full-window dialog.
// Nothing inside reaches the canvas.

import { useCallback, useEffect, useRef, useState, type ReactNode, type SyntheticEvent } from "react";
import { createPortal } from "react-dom";
import { useOptionsStore, useViewportStore } from "@xyflow/react";
import { hideTitleBarCentre } from "@/canvas";
import { pushEscapeHandler } from "@/widgets";
import type { GenerationKind } from "../model/kinds";
import { panelSize } from "../model/panelSizing";
import { PANEL_SHIFT, useKeptOnCanvas } from "./useKeptOnCanvas";
import { withViewTransition } from "./viewTransition";

export interface GenerationPanelFrameProps {
  nodeId: string;
  kind: GenerationKind;
  /** The node's width (video nodes are resizable). */
  width?: unknown;
  references: ReactNode;
  prompt: ReactNode;
  toolbar: ReactNode;
}

function FullscreenIcon({ open }: { open: boolean }) {
  const path = open ? "M6 2v4H2M10 2v4h4M6 14v-4H2M10 14v-4h4" : "M2 6V2h4M14 6V2h-4M2 10v4h4M14 10v4h-4";
  return (
    <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" aria-hidden="true">
      <path d={path} />
    </svg>
  );
}

const keepFromCanvas = (event: SyntheticEvent) => event.stopPropagation();
const isolation = { onClick: keepFromCanvas, onDoubleClick: keepFromCanvas, onContextMenu: keepFromCanvas };

export function GenerationPanelFrame({ nodeId, kind, width, references, prompt, toolbar }: GenerationPanelFrameProps) {
  const zoom = useViewportStore((state) => state.transform[2]);
  const drawingBox = useOptionsStore((state) => state.userSelectionActive);
  const [fullscreen, setFullscreen] = useState(false);
  const panelRef = useRef<HTMLDivElement>(null);
  useKeptOnCanvas(panelRef, fullscreen || drawingBox);
  const toggle = useCallback(() => withViewTransition(() => setFullscreen((open) => !open)), []);

  useEffect(() => {
    if (!fullscreen) return;
    hideTitleBarCentre(true);
    const popEscape = pushEscapeHandler(() => withViewTransition(() => setFullscreen(false)));
    return () => {
      popEscape();
      hideTitleBarCentre(false);
    };
  }, [fullscreen]);

  if (drawingBox && !fullscreen) return null;
  const toggleText = fullscreen ? "退出全屏" : "全屏放大";
  const rows = (
    <div className="gen-panel__rows" data-node-id={nodeId}>
      <div className="gen-panel__first-row">
        <div className="gen-panel__references">{references}</div>
        <button type="button" className="gen-panel__fullscreen" title={toggleText} aria-label={toggleText} onClick={toggle}>
          <FullscreenIcon open={fullscreen} />
        </button>
      </div>
      <div className="gen-panel__prompt">{prompt}</div>
      <div className="gen-panel__toolbar">{toolbar}</div>
    </div>
  );

  if (fullscreen) {
    return createPortal(
      <div className="gen-panel-dialog nodrag nowheel" role="dialog" aria-modal="true" aria-label="属性面板全屏" {...isolation}>
        {rows}
      </div>,
      document.body,
    );
  }
  const size = panelSize(kind, zoom, width);
  return (
    <div
      ref={panelRef}
      className="gen-panel nodrag nowheel"
      style={{ width: size.width, transform: `translateX(-50%) ${PANEL_SHIFT} scale(${size.scale})` }}
      {...isolation}
    >
      {rows}
    </div>
  );
}
