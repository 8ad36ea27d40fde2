// The title bar's new-node buttons: a click adds the node near the canvas centre; a drag of more
// than 5 px places it where it is released over the canvas.

import { useRef, useState } from "react";
import { createPortal } from "react-dom";
import { pointerDragHandler } from "@/widgets";
import { CREATE_NODE_EVENT, type CreateNodeRequest } from "../useCanvasViewApi";
import { currentCanvasView } from "../viewApi";
import { MEDIA_CHOICES, TEXT_KIND_CHOICES, type NewNodeChoice } from "./newNodeChoices";

const DRAG_START_PX = 5;
const GHOST_OFFSET_PX = 12;

function requestNode(choice: NewNodeChoice, point?: { x: number; y: number }): void {
  const detail: CreateNodeRequest = { type: choice.type, textKind: choice.textKind };
  if (point) Object.assign(detail, { clientX: point.x, clientY: point.y });
  window.dispatchEvent(new CustomEvent(CREATE_NODE_EVENT, { detail }));
}

function overCanvas(point: { x: number; y: number }): boolean {
  const canvas = currentCanvasView()?.canvasElement();
  const under = document.elementFromPoint(point.x, point.y);
  return !!canvas && !!under && canvas.contains(under);
}

function NewNodeButton({ choice }: { choice: NewNodeChoice }) {
  const [ghost, setGhost] = useState<{ x: number; y: number } | null>(null);
  const drag = useRef({ origin: { x: 0, y: 0 }, dragging: false, swallowClick: false });

  const [onPointerDown] = useState(() =>
    pointerDragHandler(
      {
        start: (event) => {
          drag.current = { origin: { x: event.clientX, y: event.clientY }, dragging: false, swallowClick: false };
        },
        move: (event) => {
          const state = drag.current;
          if (!state.dragging && Math.hypot(event.clientX - state.origin.x, event.clientY - state.origin.y) <= DRAG_START_PX) return;
          state.dragging = true;
          setGhost({ x: event.clientX, y: event.clientY });
        },
        end: (event, cancelled) => {
          const state = drag.current;
          setGhost(null);
          if (!state.dragging) return;
          state.swallowClick = true;
          const point = event ? { x: event.clientX, y: event.clientY } : null;
          if (!cancelled && point && overCanvas(point)) requestNode(choice, point);
        },
      },
      { cancelOnSecondaryButton: true },
    ),
  );

  const onClick = () => {
    if (drag.current.swallowClick) {
      drag.current.swallowClick = false;
      return;
    }
    requestNode(choice);
  };

  const title = `新建${choice.label}节点`;
  return (
    <>
      <button type="button" className="new-node-button" title={title} aria-label={title} onPointerDown={onPointerDown} onClick={onClick}>
        {choice.icon}
        <span>{choice.label}</span>
      </button>
      {ghost &&
        createPortal(
          <div className="new-node-ghost" style={{ left: ghost.x + GHOST_OFFSET_PX, top: ghost.y + GHOST_OFFSET_PX }}>
            {choice.icon}
          </div>,
          document.body,
        )}
    </>
  );
}

export function NewNodeButtons() {
  return (
    <div className="new-node-buttons">
      {MEDIA_CHOICES.map((choice) => (
        <NewNodeButton key={choice.label} choice={choice} />
      ))}
      <span className="new-node-buttons__divider" aria-hidden="true" />
      {TEXT_KIND_CHOICES.map((choice) => (
        <NewNodeButton key={choice.label} choice={choice} />
      ))}
    </div>
  );
}
