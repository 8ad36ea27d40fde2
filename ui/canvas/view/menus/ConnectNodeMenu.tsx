// Finishing a connection dropped on empty canvas: the picked kind of node is made at the release
// point and joined to the start node, as one undo step.

import type { NodeType } from "@/nodes/kinds";
import type { NodeData } from "../../model/types";
import { canvasStore } from "../../store/canvasStore";
import { compoundEdit } from "../../store/compoundEdit";
import { CONNECT_NODE_MENU, connectFromStart, type PendingConnection } from "../connecting";
import { currentCanvasView } from "../viewApi";
import { closeMenu, useOpenMenu } from "./menuFamily";
import { MenuDivider, MenuEntry, ViewMenu } from "./ViewMenu";

interface Choice {
  label: string;
  type: NodeType;
  extra?: Partial<NodeData>;
}

const MEDIA_AND_TEXT: readonly Choice[] = [
  { label: "文本", type: "text" },
  { label: "图片", type: "image" },
  { label: "音频", type: "audio" },
  { label: "视频", type: "video" },
];

const TEXT_KINDS: readonly Choice[] = [
  { label: "大纲", type: "text", extra: { kind: "outline" } },
  { label: "剧本", type: "text", extra: { kind: "script" } },
  { label: "分镜", type: "text", extra: { kind: "storyboard" } },
];

export function ConnectNodeMenu() {
  const menu = useOpenMenu<PendingConnection>(CONNECT_NODE_MENU);
  if (!menu?.payload) return null;
  const { x, y, payload } = menu;

  const pick = ({ type, extra }: Choice) => {
    closeMenu(CONNECT_NODE_MENU);
    const view = currentCanvasView();
    if (!view) return;
    compoundEdit(canvasStore, () => {
      const node = view.makeNode(type, view.topLeftAtScreenPoint(type, { x, y }), extra);
      connectFromStart(payload.startNodeId, node.id, payload.startedAtInput);
    });
  };

  return (
    <ViewMenu id={CONNECT_NODE_MENU} label="连线目标节点菜单" x={x} y={y}>
      {MEDIA_AND_TEXT.map((choice) => (
        <MenuEntry key={choice.label} label={choice.label} onPick={() => pick(choice)} />
      ))}
      <MenuDivider />
      {TEXT_KINDS.map((choice) => (
        <MenuEntry key={choice.label} label={choice.label} onPick={() => pick(choice)} />
      ))}
    </ViewMenu>
  );
}
