import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { useStore } from "zustand";
import { listenForOutsidePress } from "@/widgets";
import { canvasStore as pageCanvasStore, type CanvasStore } from "../store/canvasStore";
import { buildHistoryRows, countsText, ROW_ARROWS, sameRows, type HistoryRow } from "./historyRows";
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
  const rows = useHistoryRows(store);
  const entryCount = rows.length - 1;

  const closeRef = useRef(onClose);
  const saveNowRef = useRef(onSaveNow);
  useEffect(() => {
    closeRef.current = onClose;
    saveNowRef.current = onSaveNow;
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

  useEffect(() => listenForOutsidePress(() => [panelRef.current, anchor], () => closeRef.current()), [anchor]);

  const listRef = useRef<HTMLUListElement>(null);
  useRowTitles(listRef, rows);

  // Stable, and looked up by id at the press, so that rows stay as drawn while steps shift.
  const rowsRef = useRef(rows);
  rowsRef.current = rows;
  const jump = useCallback(
    (id: string) => {
      const row = rowsRef.current.find((candidate) => candidate.id === id);
      if (!row || row.kind === "present") return;
      const state = store.getState();
      if (row.kind === "past") state.undo(row.steps);
      else state.redo(row.steps);
      saveNowRef.current();
      closeRef.current();
    },
    [store],
  );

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
        <ul ref={listRef} className="history-panel__rows">
          {rows.map((row) => (
            <HistoryRowItem
              key={row.id}
              id={row.id}
              kind={row.kind}
              label={row.label}
              nodeCount={row.nodeCount}
              edgeCount={row.edgeCount}
              onJump={jump}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

/**
 * The rows, as the same list for as long as no row changes: most canvas changes (a selection, a
 * measurement) leave every row as it was, and then the panel is not drawn again.
 */
function useHistoryRows(store: CanvasStore): HistoryRow[] {
  const shown = useRef<HistoryRow[] | null>(null);
  return useStore(store, (state) => {
    const rows = buildHistoryRows(state, state);
    if (shown.current === null || !sameRows(shown.current, rows)) shown.current = rows;
    return shown.current;
  });
}

/**
 * Each row's title names its step count, so one more entry changes the title of every row. Written
 * straight onto the buttons (only where it changed), the rest of a row stays as drawn instead of the
 * whole list being drawn again for each change.
 */
function useRowTitles(listRef: RefObject<HTMLUListElement | null>, rows: readonly HistoryRow[]): void {
  const written = useRef(new WeakMap<Element, string>());
  useLayoutEffect(() => {
    const items = listRef.current?.children;
    if (!items) return;
    rows.forEach((row, i) => {
      const button = items[i]?.firstElementChild;
      if (!(button instanceof HTMLButtonElement) || written.current.get(button) === row.title) return;
      button.title = row.title;
      written.current.set(button, row.title);
    });
  }, [listRef, rows]);
}

/** One row; its props stay the same while entries come and go, so it is drawn once. */
const HistoryRowItem = memo(function HistoryRowItem({
  onJump,
  ...row
}: Omit<HistoryRow, "steps" | "title"> & { onJump(id: string): void }) {
  const content = (
    <>
      <span className="history-panel__arrow">{ROW_ARROWS[row.kind]}</span>
      <span className="history-panel__label">{row.label}</span>
      <span className="history-panel__counts">{countsText(row)}</span>
    </>
  );
  return (
    <li>
      {row.kind === "present" ? (
        <div className="history-panel__row history-panel__row--present">{content}</div>
      ) : (
        <button
          type="button"
          className={`history-panel__row history-panel__row--${row.kind}`}
          onClick={() => onJump(row.id)}
        >
          {content}
        </button>
      )}
    </li>
  );
});
