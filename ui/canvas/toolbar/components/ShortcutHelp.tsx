// The shortcut help popup: the canvas view's shortcuts and gestures in five columns.

import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { pushEscapeHandler, ToolIcon } from "@/widgets";
import { CANVAS_SHORTCUTS } from "../../view/shortcutTable";
import { comboText, helpColumns, type HelpRow } from "../model/helpRows";

const COLUMNS = helpColumns(CANVAS_SHORTCUTS);
export const HELP_ROW_COUNT = COLUMNS.reduce((sum, column) => sum + column.rows.length, 0);

function Keys({ caps }: { caps: string[] }) {
  return (
    <span className="canvas-help-combo" aria-label={comboText(caps)}>
      {caps.map((cap, at) => (
        <span key={at}>
          {at > 0 && "+"}
          <kbd>{cap}</kbd>
        </span>
      ))}
    </span>
  );
}

function Row({ row }: { row: HelpRow }) {
  return (
    <li className="canvas-help-row">
      <span className="canvas-help-label">{row.label}</span>
      <span className="canvas-help-keys">
        {row.combos.map((caps, at) => (
          <span key={at}>
            {at > 0 && "/"}
            <Keys caps={caps} />
          </span>
        ))}
        {row.hint && <span className="canvas-help-hint">{row.hint}</span>}
        {row.picture && <ToolIcon name={row.picture} size={20} />}
      </span>
    </li>
  );
}

export function ShortcutHelp({ onClose }: { onClose(): void }) {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => pushEscapeHandler(() => closeRef.current()), []);

  return createPortal(
    <div className="canvas-help" role="dialog" aria-label="快捷键速查">
      <header className="canvas-help-header">
        <div>
          <div className="canvas-help-title">快捷键速查</div>
          <div className="canvas-help-subtitle">画布 · 节点 · 视图</div>
        </div>
        <button type="button" className="canvas-tool-button" aria-label="关闭快捷键速查" title="关闭快捷键速查" onClick={onClose}>
          <ToolIcon name="close" size={14} />
        </button>
      </header>
      <div className="canvas-help-columns">
        {COLUMNS.map((column) => (
          <section key={column.title} className="canvas-help-column">
            <h3>{column.title}</h3>
            <ul>
              {column.rows.map((row) => (
                <Row key={row.label} row={row} />
              ))}
            </ul>
          </section>
        ))}
      </div>
      <footer className="canvas-help-footer">
        <span>
          <kbd>Esc</kbd> 关闭
        </span>
        <span>{HELP_ROW_COUNT} 条快捷键</span>
      </footer>
    </div>,
    document.body,
  );
}
