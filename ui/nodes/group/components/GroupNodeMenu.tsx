import { closeMenu, MenuEntry, ViewMenu, ungroupGroup } from "@/canvas";

export interface GroupNodeMenuProps {
  menuId: string;
  nodeId: string;
  x: number;
  y: number;
}

/** "取消分组" dissolves the group; a locked group stays as it is and the menu only closes. */
export function GroupNodeMenu({ menuId, nodeId, x, y }: GroupNodeMenuProps) {
  const ungroup = () => {
    ungroupGroup(nodeId);
    closeMenu(menuId);
  };
  return (
    <ViewMenu id={menuId} label="组合节点菜单" x={x} y={y}>
      <MenuEntry label="取消分组" onPick={ungroup} />
    </ViewMenu>
  );
}
