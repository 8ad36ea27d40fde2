// The frame shared by the image, video, audio and group nodes: a header with the kind's icon, the
// title (edited in place) and the natural size, the body, the node's menu on a right click and, for
// the single selected node, the panel under the frame.

import type { MouseEvent, ReactNode } from "react";
import { canvasStore, openMenu, type NodeData } from "@/canvas";
import { TitleEditor } from "../../text";

export type MediaFrameType = "image" | "video" | "audio" | "group";

export interface MediaNodeFrameProps {
  id: string;
  type: MediaFrameType;
  data: NodeData;
  selected: boolean;
  /** Shown when the label is empty (the stored file's name, else the kind's word). */
  fallbackTitle: string;
  naturalSize?: { width: number; height: number } | null;
  /** The node's menu id in the canvas menu family; the kind draws the menu itself. */
  menuId?: string;
  onAltClick?: (event: MouseEvent) => void;
  /** Writes an edited title; by default the text as typed becomes the label. */
  onTitleCommit?: (text: string) => void;
  /** Under the frame while this is the single selected node (the generation panel). */
  panel?: ReactNode;
  children: ReactNode;
}

export function MediaNodeFrame({ id, type, data, fallbackTitle, naturalSize, menuId, onAltClick, onTitleCommit, children }: MediaNodeFrameProps) {
  const label = typeof data.label === "string" ? data.label : "";
  const onContextMenu = (event: MouseEvent) => {
    if (!menuId) return;
    event.preventDefault();
    event.stopPropagation();
    openMenu({ id: menuId, x: event.clientX, y: event.clientY });
  };
  const onClick = (event: MouseEvent) => {
    if (event.altKey && onAltClick) onAltClick(event);
  };
  return (
    <div className={`media-node media-node--${type}`} onContextMenu={onContextMenu} onClick={onClick}>
      <header className="media-node__header">
        <span className={`media-node__icon media-node__icon--${type}`} aria-hidden="true" />
        <TitleEditor label={label} placeholder={fallbackTitle} onCommit={onTitleCommit ?? ((next) => canvasStore.getState().updateNodeData(id, { label: next }))} />
        {naturalSize && <span className="media-node__size">{`${naturalSize.width}×${naturalSize.height}`}</span>}
      </header>
      <div className="media-node__body">{children}</div>
    </div>
  );
}
