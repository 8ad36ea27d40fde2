import { useEffect, useLayoutEffect, useMemo, useRef, useState, type CSSProperties } from "react";
import { useStore } from "zustand";
import { canvasStore as pageCanvasStore, type CanvasStore } from "../store/canvasStore";
import { buildHistoryRows, countsText, ROW_ARROWS, type HistoryRow } from "./historyRows";
import { placeHistoryPanel } from "./panelPlacement";
import "./historyPanel.css";

export interface HistoryPanelProps {
  /** The button that opened the panel; pressing it does not count as a press outside. */
  anchor: HTMLElement;
  onClose(): void;
  /** Saves the canvas at once; called after a jump through the history. */
  onSaveNow(): void;
  /** Puts a handler on the page's Escape stack and answers its removal. */
  pushEscapeHandler(handler: () => void): () => void;
  store?: CanvasStore;
}

export function HistoryPanel({ anchor, onClose, onSaveNow, pushEscapeHandler, store = pageCanvasStore }: HistoryPanelProps) {
  const panelRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ top: number; left: number } | null>(null);
  const pastStates = useStore(store, (s) => s.pastStates);
  const futureStates = useStore(store, (s) => s.futureStates);
  const nodes = useStore(store, (s) => s.nodes);
  const edges = useStore(store, (s) => s.edges);
  const rows = useMemo(
    () => buildHistoryRows({ pastStates, futureStates }, { nodes, edges }),
    [pastStates, futureStates, nodes, edges],
  );
  const entryCount = pastStates.length + futureStates.length;

  const closeRef = useRef(onClose);
  useEffect(() => {
    closeRef.current = onClose;
  });

  useLayoutEffect(() => {
    const panel = panelRef.current;
    if (!panel) return;
    const size = panel.getBoundingClientRect();
    setPosition(
      placeHistoryPanel(anchor.getBoundingClientRect(), size, { width: window.innerWidth, height: window.innerHeight }),
    );
  }, [anchor, rows.length]);

  useEffect(() => pushEscapeHandler(() => closeRef.current()), [pushEscapeHandler]);

  useEffect(() => {
    const onPointerDown = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && (panelRef.current?.contains(target) || anchor.contains(target))) return;
      closeRef.current();
    };
    document.addEventListener("pointerdown", onPointerDown, true);
    return () => document.removeEventListener("pointerdown", onPointerDown, true);
  }, [anchor]);

  const jump = (row: HistoryRow) => {
    const state = store.getState();
    if (row.kind === "past") state.undo(row.steps);
    else state.redo(row.steps);
    onSaveNow();
    onClose();
  };

  const clearHistory = () => {
    store.getState().clear();
    onClose();
  };

  const style: CSSProperties = position
    ? { top: position.top, left: position.left }
    : { top: 0, left: 0, visibility: "hidden" };

  return (
    <div ref={panelRef} className="history-panel" role="dialog" aria-label="历史记录" style={style}>
      <div className="history-panel__header">
        <span>{`历史记录 · ${entryCount} 条`}</span>
        <button type="button" title="清空历史(不影响当前画布)" disabled={entryCount === 0} onClick={clearHistory}>
          清空
        </button>
      </div>
      {entryCount === 0 ? (
        <div className="history-panel__empty">还没有历史记录</div>
      ) : (
        <ul className="history-panel__rows">
          {rows.map((row) => (
            <li key={`${row.kind}-${row.steps}`}>
              {row.kind === "present" ? (
                <div className="history-panel__row history-panel__row--present">
                  <RowContent row={row} />
                </div>
              ) : (
                <button
                  type="button"
                  className={`history-panel__row history-panel__row--${row.kind}`}
                  title={row.title}
                  onClick={() => jump(row)}
                >
                  <RowContent row={row} />
                </button>
              )}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}

function RowContent({ row }: { row: HistoryRow }) {
  return (
    <>
      <span className="history-panel__arrow">{ROW_ARROWS[row.kind]}</span>
      <span className="history-panel__label">{row.label}</span>
      <span className="history-panel__counts">{countsText(row)}</span>
    </>
  );
}
