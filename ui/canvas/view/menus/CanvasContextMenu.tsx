// The right-click menu of the empty canvas.

import { importFilesFromDialog } from "../../import";
import { openWorkingFolder } from "../wiring/workingFolder";
import { closeMenu, useOpenMenu } from "./menuFamily";
import { MenuEntry, ViewMenu } from "./ViewMenu";

export const CANVAS_MENU = "canvas";

export function CanvasContextMenu() {
  const menu = useOpenMenu(CANVAS_MENU);
  if (!menu) return null;
  const point = { x: menu.x, y: menu.y };

  const upload = () => {
    closeMenu(CANVAS_MENU);
    void importFilesFromDialog(point);
  };
  const openFolder = async () => {
    // On failure the toast tells why and the menu stays.
    if (await openWorkingFolder()) closeMenu(CANVAS_MENU);
  };

  return (
    <ViewMenu id={CANVAS_MENU} label="画布右键菜单" x={menu.x} y={menu.y}>
      <MenuEntry label="上传" onPick={upload} />
      <MenuEntry label="打开工作目录" onPick={() => void openFolder()} />
    </ViewMenu>
  );
}
