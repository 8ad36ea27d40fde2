// The audio node's menu: copy, replace, download, delete.

import { canvasStore, closeMenu, MenuDivider, MenuEntry, ViewMenu } from "@/canvas";

export interface AudioNodeMenuProps {
  menuId: string;
  nodeId: string;
  x: number;
  y: number;
  onCopy(): void;
  onReplace(): void;
  onDownload(): void;
}

export function AudioNodeMenu({ menuId, nodeId, x, y, onCopy, onReplace, onDownload }: AudioNodeMenuProps) {
  const closing = (action: () => void) => () => {
    closeMenu(menuId);
    action();
  };
  return (
    <ViewMenu id={menuId} label="音频节点菜单" x={x} y={y}>
      <MenuEntry label="复制音频" onPick={closing(onCopy)} />
      <MenuEntry label="更换音频" onPick={onReplace} />
      <MenuDivider />
      <MenuEntry label="下载" onPick={onDownload} />
      <MenuDivider />
      <MenuEntry label="删除" onPick={closing(() => canvasStore.getState().removeNodes([nodeId]))} />
    </ViewMenu>
  );
}
