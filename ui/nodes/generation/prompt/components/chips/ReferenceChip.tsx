// One reference chip: a thumbnail (or the "@" text), the red frame past the model's limit, and the
// remove button.

import type { HTMLAttributes } from "react";
import { pageMediaRegisters, useCanvasStore } from "@/canvas";
import { releasedOnRemoval } from "@/kit";
import { useManifestVersion } from "../../../../frame";
import { MediaFrameIcon } from "../../../../frame/components/MediaFrameIcon";
import type { Reference, ReferencePanel } from "../../model/references";

export type ChipDisplay = "thumb" | "chip";

interface ChipFaceProps {
  reference: Reference;
  display: ChipDisplay;
  panel: ReferencePanel;
}

type MediaType = "image" | "video" | "audio";

function Thumbnail({ reference }: { reference: Reference }) {
  const type = reference.type as MediaType;
  const workflowId = useCanvasStore((state) => state.workflowId);
  useManifestVersion(type);
  const url = reference.media && pageMediaRegisters[type].getUrl(workflowId, reference.media.md5);
  if (!url || type === "audio") return <MediaFrameIcon type={type} />;
  if (type === "image") return <img className="reference-chip__image" src={url} alt="" loading="lazy" draggable={false} />;
  return (
    <>
      <video ref={releasedOnRemoval} className="reference-chip__image" src={url} muted preload="metadata" />
      <span className="reference-chip__play" aria-hidden="true" />
    </>
  );
}

/** What a chip shows; also drawn by the copy that follows the pointer in a drag. */
export function ChipFace({ reference, display, panel }: ChipFaceProps) {
  if (display === "thumb") return <Thumbnail reference={reference} />;
  return (
    <>
      {panel === "video" && <MediaFrameIcon type={reference.type as MediaType} />}
      <span className="reference-chip__text">{`@${reference.label}`}</span>
    </>
  );
}

export interface ReferenceChipProps extends ChipFaceProps, Omit<HTMLAttributes<HTMLDivElement>, "onClick"> {
  framed: boolean;
  hidden: boolean;
  onClick: () => void;
  onRemove: () => void;
}

export function ReferenceChip({ reference, display, panel, framed, hidden, onClick, onRemove, ...rest }: ReferenceChipProps) {
  return (
    <div
      {...rest}
      data-chip-id={reference.id}
      className={`reference-chip reference-chip--${display}${framed ? " is-over-limit" : ""}`}
      style={hidden ? { display: "none" } : undefined}
      title={display === "chip" ? `@${reference.label}` : undefined}
      onClick={onClick}
    >
      <ChipFace reference={reference} display={display} panel={panel} />
      <button
        type="button"
        className="reference-chip__remove"
        aria-label={`移除上游 ${reference.label}`}
        title={`移除上游 ${reference.label}`}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          onRemove();
        }}
      >
        ×
      </button>
    </div>
  );
}
