// The frame around a multi-selection and the toolbar standing over it; for a selection too small
// for layout, the toolbar holds only the lock and hide toggles.

import { useCallback, useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import type { Arrangement } from "../model/arrange";
import { placeFrame, type Point } from "../model/dragFollow";
import type { FlagToggle } from "../model/selectionFlags";
import type { Rect } from "../model/selectionItems";
import { toolbarCorner, type Area, type Size } from "../model/toolbarPlacement";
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
  /** The part of the canvas element the toolbar is kept inside. */
  area: Area;
  /** A multi-selection: the frame is drawn and the layout and group buttons are offered. */
  multiple: boolean;
  lock: FlagToggle;
  hide: FlagToggle;
}

const FOLLOWING_DRAG_CLASS = "is-following-drag";

const shifted = (shift: Point): CSSProperties => ({ transform: `translate(${shift.x}px, ${shift.y}px)` });

const UNMEASURED: Size = { width: 0, height: 0 };

/**
 * The element's size: measured before it is first painted and again after a change of what it
 * holds (`content`), so it is placed right from the start; and whenever it changes otherwise (fonts).
 */
function useDrawnSize(ref: RefObject<HTMLElement | null>, content: string): Size {
  const [size, setSize] = useState(UNMEASURED);
  const measure = useCallback(() => {
    const element = ref.current;
    if (!element) return;
    const { offsetWidth: width, offsetHeight: height } = element;
    setSize((old) => (old.width === width && old.height === height ? old : { width, height }));
  }, [ref]);
  useLayoutEffect(measure, [measure, content]);
  useLayoutEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [ref, measure]);
  return size;
}

export function SelectionToolbarView(props: SelectionToolbarViewProps) {
  const { multiple, area } = props;
  const toolbarRef = useRef<HTMLDivElement>(null);
  const size = useDrawnSize(toolbarRef, `${multiple} ${props.lock.label} ${props.hide.label}`);
  const dragging = props.dragStart != null;
  // A single node may show its generation panel under it: that toolbar never stands below.
  const { frame, toolbar } = placeFrame(props.frame, props.dragStart ?? null, (at) => toolbarCorner(at, size, area, multiple));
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
        ref={toolbarRef}
        role="toolbar"
        aria-label="选中节点工具栏"
        className={`selection-toolbar nodrag nopan${following}`}
        style={{ left: toolbar.at.x, top: toolbar.at.y, ...(dragging && shifted(toolbar.shift)) }}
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
