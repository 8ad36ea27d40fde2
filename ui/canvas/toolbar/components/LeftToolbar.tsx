// The left toolbar: its items in two zones, in the order stored in `sidebarLayout`, reordered by
// dragging; and the history dropdown of its undo and redo arrows.

import { useCallback, useMemo, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { pushEscapeHandler } from "@/widgets";
import { HistoryPanel } from "../../components/HistoryPanel";
import { canvasViewSettings, setCanvasSetting } from "../../view/wiring/viewSettings";
import type { ToolbarLayout } from "../model/dropPlace";
import { saveCanvasNow } from "./HistorySplitButton";
import { ToolbarItem } from "./ToolbarItem";
import { TOOLBAR_ITEM_ATTRIBUTE, useReorderDrag, type ZoneRefs } from "./useReorderDrag";
import "./toolbar.css";

export interface LeftToolbarProps {
  onBackToHome: () => void;
  onOpenModelSettings: () => void;
}

interface OpenHistory {
  at: "undo" | "redo";
  anchor: HTMLElement;
}

const storeLayout = (layout: ToolbarLayout) => setCanvasSetting("sidebarLayout", layout);

export function LeftToolbar({ onBackToHome, onOpenModelSettings }: LeftToolbarProps) {
  const stored = useStore(canvasViewSettings, (settings) => settings.sidebarLayout);
  const top = useRef<HTMLDivElement>(null);
  const bottom = useRef<HTMLDivElement>(null);
  const zones: ZoneRefs = useMemo(() => ({ top, bottom }), []);
  const { drag, onPointerDown } = useReorderDrag(stored, zones, storeLayout);
  const layout = drag?.preview ?? stored;

  const [history, setHistory] = useState<OpenHistory | null>(null);
  // The same arrow closes the dropdown; the other arrow moves it over.
  const toggleHistory = useCallback(
    (at: OpenHistory["at"], anchor: HTMLElement) => setHistory((open) => (open?.at === at ? null : { at, anchor })),
    [],
  );
  const closeHistory = useCallback(() => setHistory(null), []);

  const item = (id: string) => (
    <ToolbarItem
      id={id}
      onBackToHome={onBackToHome}
      onOpenModelSettings={onOpenModelSettings}
      onToggleHistory={toggleHistory}
      historyOpenAt={history?.at ?? null}
    />
  );
  const slot = (id: string) =>
    drag?.id === id ? (
      <div key={id} className="canvas-tool-placeholder" style={{ height: drag.ghost.height }} data-toolbar-placeholder={id} />
    ) : (
      <div key={id} className="canvas-tool-slot" {...{ [TOOLBAR_ITEM_ATTRIBUTE]: id }} onPointerDown={onPointerDown(id)}>
        {item(id)}
      </div>
    );

  return (
    <nav className={`canvas-left-toolbar${drag ? " is-reordering" : ""}`} aria-label="画布工具栏">
      <div className="canvas-tool-zone" ref={top} data-zone="top">
        {layout.top.map(slot)}
      </div>
      <div className="canvas-tool-zone-gap" />
      <div className="canvas-tool-zone" ref={bottom} data-zone="bottom">
        {layout.bottom.map(slot)}
      </div>
      {drag &&
        createPortal(
          <div
            className="canvas-tool-ghost"
            aria-hidden="true"
            inert
            style={{ left: drag.ghost.x, top: drag.ghost.y, width: drag.ghost.width, height: drag.ghost.height }}
          >
            {item(drag.id)}
          </div>,
          document.body,
        )}
      {history && (
        <HistoryPanel
          key={history.at}
          anchor={history.anchor}
          onClose={closeHistory}
          onSaveNow={saveCanvasNow}
          pushEscapeHandler={pushEscapeHandler}
        />
      )}
    </nav>
  );
}
