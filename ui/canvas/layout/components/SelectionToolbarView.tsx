// The frame around a multi-selection and the toolbar standing over it; for a selection too small
// for layout, the toolbar holds only the lock and hide toggles.

import type { Arrangement } from "../model/arrange";
import type { FlagToggle } from "../model/selectionFlags";
import type { Rect } from "../model/selectionItems";
import { ArrangeMenuButton } from "./ArrangeMenuButton";

/** Space between the toolbar and the top edge of what it stands over. */
const TOOLBAR_GAP_PX = 12;

export interface SelectionToolbarActions {
  onArrange(arrangement: Arrangement): void;
  onGroup(): void;
  onToggleLock(): void;
  onToggleHide(): void;
}

export interface SelectionToolbarViewProps extends SelectionToolbarActions {
  /** What the toolbar stands over, in window coordinates. */
  frame: Rect;
  /** A multi-selection: the frame is drawn and the layout and group buttons are offered. */
  multiple: boolean;
  lock: FlagToggle;
  hide: FlagToggle;
}

export function SelectionToolbarView(props: SelectionToolbarViewProps) {
  const { frame, multiple } = props;
  return (
    <>
      {multiple && (
        <div
          className="selection-toolbar__frame"
          data-testid="selection-frame"
          style={{ left: frame.x, top: frame.y, width: frame.width, height: frame.height }}
        />
      )}
      <div
        role="toolbar"
        aria-label="选中节点工具栏"
        className="selection-toolbar nodrag nopan"
        style={{ left: frame.x + frame.width / 2, top: frame.y - TOOLBAR_GAP_PX }}
      >
        {multiple && (
          <>
            <ArrangeMenuButton onArrange={props.onArrange} />
            <button type="button" className="selection-toolbar__button" title="分组选中节点" onClick={props.onGroup}>
              分组
            </button>
          </>
        )}
        <button type="button" className="selection-toolbar__button" title={props.lock.title} onClick={props.onToggleLock}>
          {props.lock.label}
        </button>
        <button type="button" className="selection-toolbar__button" title={props.hide.title} onClick={props.onToggleHide}>
          {props.hide.label}
        </button>
      </div>
    </>
  );
}
