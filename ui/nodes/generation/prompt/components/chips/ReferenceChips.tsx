// The references row of the image and video panels: the 透传 toggle and the chips of the node's
// references, which centre the canvas on a click, reorder by dragging and preview on hover.

import { Fragment, useEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { canvasStore, useCanvasStore } from "@/canvas";
import type { Reference, ReferencePanel } from "../../model/references";
import { useUpstreamDisplay } from "../../wiring/upstreamDisplay";
import { UpstreamPreview } from "../preview/UpstreamPreview";
import { useHoverPreview } from "../preview/useHoverPreview";
import { useCentreOnNode } from "../useCentreOnNode";
import { ChipFace, ReferenceChip } from "./ReferenceChip";
import { useChipDrag } from "./useChipDrag";
import { useNewChipInView, useSidewaysWheel } from "./chipListScrolling";
import "./chips.css";

const CHIP_PREVIEW_DELAY_MS = 200;

export interface ReferenceChipsProps {
  nodeId: string;
  panel: ReferencePanel;
  references: readonly Reference[];
  /** Further chips to frame in red (those the video mode or model does not take). */
  rejected?: ReadonlySet<string>;
}

function PenetrateToggle({ nodeId }: { nodeId: string }) {
  const on = useCanvasStore((state) => state.nodes.find((node) => node.id === nodeId)?.data.penetrate === true);
  return (
    <button
      type="button"
      className={`reference-penetrate${on ? " is-on" : ""}`}
      aria-pressed={on}
      onClick={() => canvasStore.getState().updateNodeData(nodeId, { penetrate: !on })}
    >
      透传
    </button>
  );
}

export function ReferenceChips({ nodeId, panel, references, rejected }: ReferenceChipsProps) {
  const display = useUpstreamDisplay();
  const listRef = useRef<HTMLDivElement>(null);
  const ids = references.map((reference) => reference.id);
  const centreOn = useCentreOnNode(panel);
  const { preview, hover, leave } = useHoverPreview(CHIP_PREVIEW_DELAY_MS);
  const { drag, press, consumeDragClick } = useChipDrag(listRef, ids, (mediaOrder) =>
    canvasStore.getState().updateNodeData(nodeId, { mediaOrder }),
  );
  useSidewaysWheel(listRef);
  useNewChipInView(listRef, ids);

  useEffect(() => {
    if (drag) leave();
  }, [drag, leave]);

  const dragged = drag && references.find((reference) => reference.id === drag.id);
  const gap: ReactNode = drag && <div className="reference-chip__gap" style={{ width: drag.ghost.width, height: drag.ghost.height }} />;
  const others = references.filter((reference) => reference.id !== drag?.id);

  return (
    <div className="reference-row" onPointerLeave={leave}>
      <PenetrateToggle nodeId={nodeId} />
      {references.length > 0 && (
        <div ref={listRef} className="reference-chips nowheel">
          {references.map((reference) => (
            <Fragment key={reference.id}>
              {drag && others.indexOf(reference) === drag.target && gap}
              <ReferenceChip
                reference={reference}
                display={display}
                panel={panel}
                framed={reference.overLimit || rejected?.has(reference.id) === true}
                hidden={reference.id === drag?.id}
                onPointerDown={(event) => press(reference.id, event)}
                onPointerEnter={(event) => {
                  if (display === "thumb" && !drag) hover(reference.id, event.currentTarget.getBoundingClientRect());
                }}
                onClick={() => {
                  if (!consumeDragClick()) centreOn(reference.id);
                }}
                onRemove={() => {
                  if (reference.edgeId) canvasStore.getState().removeEdges([reference.edgeId]);
                }}
              />
            </Fragment>
          ))}
          {drag && drag.target >= others.length && gap}
        </div>
      )}
      {dragged &&
        createPortal(
          <div className={`reference-chip reference-chip--${display} reference-chip--ghost`} style={{ ...drag.ghost, position: "fixed" }}>
            <ChipFace reference={dragged} display={display} panel={panel} />
          </div>,
          document.body,
        )}
      {preview && !drag && <UpstreamPreview nodeId={preview.nodeId} anchor={preview.anchor} />}
    </div>
  );
}
