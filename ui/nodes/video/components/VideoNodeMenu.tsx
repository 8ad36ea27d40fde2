// The video node's menu: copy, replace, extract the sound track, download, delete.

import { canvasStore, closeMenu, MenuDivider, MenuEntry, ViewMenu } from "@/canvas";

export interface VideoNodeMenuProps {
  menuId: string;
  nodeId: string;
  x: number;
  y: number;
  onCopy(): void;
  /** Answers whether a file was chosen, which closes the menu. */
  onReplace(): Promise<boolean>;
  onExtractAudio(): void;
  onDownload(): void;
}

export function VideoNodeMenu({ menuId, nodeId, x, y, onCopy, onReplace, onExtractAudio, onDownload }: VideoNodeMenuProps) {
  const closing = (action: () => void) => () => {
    closeMenu(menuId);
    action();
  };
  return (
    <ViewMenu id={menuId} label="视频节点菜单" x={x} y={y}>
      <MenuEntry label="复制视频" onPick={closing(onCopy)} />
      <MenuEntry label="更换视频" onPick={() => void onReplace().then((chosen) => chosen && closeMenu(menuId))} />
      <MenuDivider />
      <MenuEntry label="提取音频" onPick={onExtractAudio} />
      <MenuDivider />
      <MenuEntry label="下载" onPick={onDownload} />
      <MenuDivider />
      <MenuEntry label="删除" onPick={closing(() => canvasStore.getState().removeNodes([nodeId]))} />
    </ViewMenu>
  );
}
