// The frame shared by the image, video, audio and group nodes: a header with the kind's icon, the
// title (edited in place) and the natural size, the body with the generating display over it, the
// node's menu on a right click and, for the single selected node, the panel under the frame.

import { useCallback, useState, type MouseEvent, type ReactNode } from "react";
import { canvasStore, openMenu, useCanvasStore, type NodeData } from "@/canvas";
import { TitleEditor } from "../../text";
import type { MediaFrameType } from "../model/frameTypes";
import { GeneratingDisplay } from "./generatingDisplay";
import { MediaFrameIcon } from "./MediaFrameIcon";
import "./mediaFrame.css";

export type { MediaFrameType };

export interface MediaNodeFrameProps {
  id: string;
  type: MediaFrameType;
  data: NodeData;
  selected: boolean;
  /** Shown when the label is empty (the stored file's name, else the kind's word: `useMediaFallbackTitle`). */
  fallbackTitle: string;
  naturalSize?: { width: number; height: number } | null;
  /** The node's menu id in the canvas menu family; the kind draws the menu itself. */
  menuId?: string;
  /** Alt+click on the node, not while its title is edited. */
  onAltClick?: (event: MouseEvent) => void;
  /** Under the frame while this is the single selected node (the generation panel). */
  panel?: ReactNode;
  /** Writes the edited title; by default the text goes to `label` as typed. */
  onTitleCommit?: (title: string) => void;
  children: ReactNode;
}

export function MediaNodeFrame(props: MediaNodeFrameProps) {
  const { id, type, data, fallbackTitle, naturalSize, menuId, onAltClick, panel, onTitleCommit, children } = props;
  const [editingTitle, setEditingTitle] = useState(false);
  const onlySelected = useCanvasStore((state) => state.selectionOrder.length === 1 && state.selectionOrder[0] === id);
  const label = typeof data.label === "string" ? data.label : "";
  const commitTitle = useCallback(
    (title: string) => (onTitleCommit ? onTitleCommit(title) : canvasStore.getState().updateNodeData(id, { label: title })),
    [id, onTitleCommit],
  );

  const onContextMenu = (event: MouseEvent) => {
    if (!menuId) return;
    event.preventDefault();
    event.stopPropagation();
    openMenu({ id: menuId, x: event.clientX, y: event.clientY });
  };
  const onClick = (event: MouseEvent) => {
    if (!event.altKey || editingTitle || !onAltClick) return;
    event.stopPropagation();
    onAltClick(event);
  };

  // While the title is edited the node neither moves with a drag nor zooms the canvas with the wheel.
  const holdStill = editingTitle ? " nodrag nowheel" : "";
  return (
    <div className={`media-node media-node--${type}${holdStill}`} onContextMenu={onContextMenu} onClick={onClick}>
      <header className="media-node__header">
        <MediaFrameIcon type={type} />
        <TitleEditor nodeId={id} label={label} placeholder={fallbackTitle} onCommit={commitTitle} onEditingChange={setEditingTitle} />
        {naturalSize && <span className="media-node__size">{`${naturalSize.width}×${naturalSize.height}`}</span>}
      </header>
      <div className="media-node__body">
        {children}
        <GeneratingDisplay nodeId={id} type={type} data={data} />
      </div>
      {panel != null && onlySelected && <div className="media-node__panel nodrag nowheel">{panel}</div>}
    </div>
  );
}
