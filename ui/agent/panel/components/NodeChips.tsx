// One chip per selected canvas node, in selection order: a click centres the canvas on the node,
// its cross deselects it.

import { useEffect, useRef } from "react";
import type { CanvasNode } from "@/canvas";
import { deselectNode } from "../wiring/pageChat";
import { nodeReference } from "../wiring/sessionPort";

const ICONS: Record<string, string> = {
  text: "T",
  outline: "≡",
  script: "✎",
  storyboard: "▦",
  image: "▣",
  video: "▶",
  audio: "♪",
  group: "▢",
};

function iconOf(node: CanvasNode): string {
  const kind = (node.data as { kind?: unknown }).kind;
  if (node.type === "text" && typeof kind === "string" && ICONS[kind]) return ICONS[kind];
  return ICONS[node.type ?? ""] ?? "•";
}

export interface NodeChipsProps {
  selected: readonly CanvasNode[];
  centreOn: (nodeId: string) => void;
}

export function NodeChips({ selected, centreOn }: NodeChipsProps) {
  const rowRef = useRef<HTMLDivElement | null>(null);
  const shownCount = useRef(0);

  useEffect(() => {
    const row = rowRef.current;
    if (row && selected.length > shownCount.current) row.scrollLeft = row.scrollWidth;
    shownCount.current = selected.length;
  }, [selected.length]);

  if (selected.length === 0) return null;

  return (
    <div
      className="agent-chips"
      ref={rowRef}
      onWheel={(event) => {
        const row = event.currentTarget;
        if (row.scrollWidth > row.clientWidth) row.scrollLeft += event.deltaY + event.deltaX;
      }}
    >
      {selected.map((node) => {
        const { label } = nodeReference(node);
        return (
          <span key={node.id} className="agent-chip" data-node-id={node.id}>
            <button type="button" className="agent-chip-main" onMouseDown={(e) => e.preventDefault()} onClick={() => centreOn(node.id)}>
              <span className="agent-chip-icon" aria-hidden="true">
                {iconOf(node)}
              </span>
              <span className="agent-chip-label">{label}</span>
            </button>
            <button
              type="button"
              className="agent-chip-remove"
              aria-label={`取消选中 ${label}`}
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => deselectNode(node.id)}
            >
              ×
            </button>
          </span>
        );
      })}
    </div>
  );
}
