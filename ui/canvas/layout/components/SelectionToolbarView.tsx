// The frame around a multi-selection and the toolbar standing over it; for a selection too small
// for layout, the toolbar holds only the lock and hide toggles.

import type { CSSProperties } from "react";
import type { Arrangement } from "../model/arrange";
import { placeFrame, type Point } from "../model/dragFollow";
import type { FlagToggle } from "../model/selectionFlags";
import type { Rect } from "../model/selectionItems";
import { ArrangeMenuButton } from "./ArrangeMenuButton";

export interface SelectionToolbarActions {
  onArrange(arrangement: Arrangement): void;
  onGroup(): void;
  onToggleLock(): void;
  onToggleHide(): void;
}

export interface SelectionToolbarViewProps extends SelectionToolbarActions {
  /** What the toolbar stands over, in the coordinates of the canvas element it is drawn in. */
  frame: Rect;
  /** Where the frame stood when a running drag began; absent outside a drag. */
  dragStart?: Rect | null;
  /** A multi-selection: the frame is drawn and the layout and group buttons are offered. */
  multiple: boolean;
  lock: FlagToggle;
  hide: FlagToggle;
}

const FOLLOWING_DRAG_CLASS = "is-following-drag";

/** The shift as a transform, in front of the element's own (the toolbar's centring). */
function shifted(shift: Point, own = ""): CSSProperties {
  return { transform: `translate(${shift.x}px, ${shift.y}px)${own}` };
}

export function SelectionToolbarView(props: SelectionToolbarViewProps) {
  const { multiple } = props;
  const dragging = props.dragStart != null;
  const { frame, toolbar } = placeFrame(props.frame, props.dragStart ?? null);
  const following = dragging ? ` ${FOLLOWING_DRAG_CLASS}` : "";
  return (
    <>
      {multiple && (
        <div
          className={`selection-toolbar__frame${following}`}
          data-testid="selection-frame"
          style={{
            left: frame.at.x,
            top: frame.at.y,
            width: frame.width,
            height: frame.height,
            ...(dragging && shifted(frame.shift)),
          }}
        />
      )}
      <div
        role="toolbar"
        aria-label="选中节点工具栏"
        className={`selection-toolbar nodrag nopan${following}`}
        style={{ left: toolbar.at.x, top: toolbar.at.y, ...(dragging && shifted(toolbar.shift, " translate(-50%, -100%)")) }}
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
