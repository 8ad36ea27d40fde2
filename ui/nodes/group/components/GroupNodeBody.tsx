// The group node as drawn: its box with resize handles (while selected and not locked), the frame's
// header with its title, and its menu.

import { useCallback } from "react";
import { NodeResizer } from "@xyflow/react";
import { canvasStore, useOpenMenu, type NodeBodyProps } from "@/canvas";
import { MediaNodeFrame, UNTITLED_WORDS } from "../../frame";
import { editedGroupTitle } from "../model/groupTitle";
import { GroupNodeMenu } from "./GroupNodeMenu";
import { useResizeEdit } from "./useResizeEdit";
import "./groupNode.css";

export const GROUP_MIN_SIZE = { width: 120, height: 60 };

export function GroupNodeBody({ id, data, selected }: NodeBodyProps) {
  const menuId = `group-node:${id}`;
  const menu = useOpenMenu(menuId);
  const resize = useResizeEdit();
  const commitTitle = useCallback(
    (text: string) => {
      const label = editedGroupTitle(text);
      if (label !== null) canvasStore.getState().updateNodeData(id, { label });
    },
    [id],
  );
  return (
    <>
      <NodeResizer
        nodeId={id}
        isVisible={selected && data.locked !== true}
        minWidth={GROUP_MIN_SIZE.width}
        minHeight={GROUP_MIN_SIZE.height}
        onResizeStart={resize.onResizeStart}
        onResizeEnd={resize.onResizeEnd}
      />
      <MediaNodeFrame id={id} type="group" data={data} selected={selected} fallbackTitle={UNTITLED_WORDS.group} menuId={menuId} onTitleCommit={commitTitle}>
        <div className="group-node__box" />
      </MediaNodeFrame>
      {menu && <GroupNodeMenu menuId={menuId} nodeId={id} x={menu.x} y={menu.y} />}
    </>
  );
}
