// The image node's menu: copy, replace, download, delete.

import { canvasStore, closeMenu, MenuDivider, MenuEntry, ViewMenu } from "@/canvas";

export interface ImageNodeMenuProps {
  menuId: string;
  nodeId: string;
  x: number;
  y: number;
  generating: boolean;
  /** False when there was nothing to copy: the menu stays open. The upload closes it once a file is chosen. */
  onCopy: () => boolean;
  onReplace: () => void;
  onDownload: () => void;
}

export function ImageNodeMenu({ menuId, nodeId, x, y, generating, onCopy, onReplace, onDownload }: ImageNodeMenuProps) {
  const closing = (action: () => void) => () => {
    closeMenu(menuId);
    action();
  };
  return (
    <ViewMenu id={menuId} label="图片节点菜单" x={x} y={y}>
      <MenuEntry label="复制图片" disabled={generating} onPick={() => onCopy() && closeMenu(menuId)} />
      <MenuEntry label="更换图片" disabled={generating} onPick={onReplace} />
      <MenuEntry label="下载" onPick={onDownload} />
      <MenuDivider />
      <MenuEntry label="删除" onPick={closing(() => canvasStore.getState().removeNodes([nodeId]))} />
    </ViewMenu>
  );
}
