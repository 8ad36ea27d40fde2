// The mention popup's list: one row per candidate; pressing a row keeps the focus in the field.

import { useLayoutEffect, useRef, type RefObject } from "react";
import { usePopupSide, type PopupArea } from "@/widgets";
import { MediaFrameIcon } from "../../../frame/components/MediaFrameIcon";
import { OverNodesPopup } from "../../panel/components/OverNodesPopup";
import type { MentionPopup } from "../model/mentionPopup";
import type { ReferenceType } from "../model/references";

const SCROLL_MARGIN_PX = 6;
/** The list's margin from the field (promptField.css). */
const FIELD_GAP_PX = 4;

const iconOf = (type: ReferenceType) => (type === "image" || type === "video" ? type : "audio");

export interface MentionListProps {
  popup: MentionPopup;
  direction: "down" | "up";
  /** Where the list must show whole; the other side of the field is taken where `direction`'s has no room. */
  area?: PopupArea;
  /** The field, with the list drawn over the canvas's nodes and toolbar (a node's prompt). */
  overNodesFrom?: RefObject<HTMLElement | null>;
  onPick: (index: number) => void;
}

/** Keeps the active row in view with a small margin. */
function useActiveRowInView(listRef: RefObject<HTMLElement | null>, active: number): void {
  useLayoutEffect(() => {
    const list = listRef.current;
    const row = list?.children[active] as HTMLElement | undefined;
    if (!list || !row) return;
    const top = row.offsetTop - SCROLL_MARGIN_PX;
    const bottom = row.offsetTop + row.offsetHeight + SCROLL_MARGIN_PX;
    if (top < list.scrollTop) list.scrollTop = top;
    else if (bottom > list.scrollTop + list.clientHeight) list.scrollTop = bottom - list.clientHeight;
  }, [listRef, active]);
}

export function MentionList({ popup, direction, area, overNodesFrom, onPick }: MentionListProps) {
  const listRef = useRef<HTMLUListElement>(null);
  useActiveRowInView(listRef, popup.active);
  const side = usePopupSide(listRef, direction === "up" ? "above" : "below", area, FIELD_GAP_PX, overNodesFrom);
  if (popup.candidates.length === 0) return null;
  const list = (
    <ul ref={listRef} className={`mention-list mention-list--${side === "above" ? "up" : "down"} nowheel`} role="listbox" aria-label="引用节点">
      {popup.candidates.map((item, index) => (
        <li
          key={`${item.id}\n${item.label}`}
          role="option"
          aria-selected={index === popup.active}
          className={`mention-list__row${index === popup.active ? " is-active" : ""}`}
          onMouseDown={(event) => event.preventDefault()}
          onClick={() => onPick(index)}
        >
          <MediaFrameIcon type={iconOf(item.type)} />
          <span className="mention-list__label">{`${popup.trigger}${item.label}`}</span>
          {item.title && <span className="mention-list__title">{item.title}</span>}
        </li>
      ))}
    </ul>
  );
  return overNodesFrom ? (
    <OverNodesPopup trigger={overNodesFrom} up={side === "above"}>
      {list}
    </OverNodesPopup>
  ) : (
    list
  );
}
