// The popup that previews a referenced node above its chip or token.

import { useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";
import { pageMediaRegisters, useCanvasStore, type CanvasNode } from "@/canvas";
import { MediaFrameIcon } from "../../../../frame/components/MediaFrameIcon";
import { useManifestVersion } from "../../../../frame";
import { previewPlacement, type Box } from "../../model/previewPlacement";
import { mediaOfNode } from "../../model/references";
import { AudioPreview } from "./AudioPreview";
import { TextPreview } from "./TextPreview";
import { VideoPreview } from "./VideoPreview";
import "./upstreamPreview.css";

export interface UpstreamPreviewProps {
  nodeId: string;
  anchor: Box;
}

function MediaPreview({ workflowId, node }: { workflowId: string; node: CanvasNode }): ReactNode {
  const type = node.type as "image" | "video" | "audio";
  useManifestVersion(type);
  const media = mediaOfNode(node);
  const url = media && pageMediaRegisters[type].getUrl(workflowId, media.md5);
  if (!media || !url) return <MediaFrameIcon type={type} />;
  if (type === "image") return <img className="upstream-preview__image" src={url} alt="" draggable={false} />;
  if (type === "video") return <VideoPreview url={url} />;
  return <AudioPreview workflowId={workflowId} md5={media.md5} url={url} />;
}

function PreviewContent({ workflowId, node }: { workflowId: string; node: CanvasNode }): ReactNode {
  if (node.type === "text") return <TextPreview workflowId={workflowId} node={node} />;
  if (node.type === "image" || node.type === "video" || node.type === "audio") return <MediaPreview workflowId={workflowId} node={node} />;
  return null;
}

export function UpstreamPreview({ nodeId, anchor }: UpstreamPreviewProps) {
  const node = useCanvasStore((state) => state.nodes.find((candidate) => candidate.id === nodeId));
  const workflowId = useCanvasStore((state) => state.workflowId);
  const popupRef = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);

  useLayoutEffect(() => {
    const popup = popupRef.current;
    if (!popup) return;
    const measure = () => setSize({ width: popup.offsetWidth, height: popup.offsetHeight });
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(popup);
    return () => observer.disconnect();
  }, [node?.type]);

  if (!node || !["text", "image", "video", "audio"].includes(node.type)) return null;
  const place = size && previewPlacement(anchor, size, { width: window.innerWidth, height: window.innerHeight });
  const style = place ? { left: place.centreX - size.width / 2, top: place.bottom - size.height } : { visibility: "hidden" as const };
  return createPortal(
    <div ref={popupRef} className={`upstream-preview upstream-preview--${node.type}`} style={style} role="tooltip">
      <PreviewContent workflowId={workflowId} node={node} />
    </div>,
    document.body,
  );
}
