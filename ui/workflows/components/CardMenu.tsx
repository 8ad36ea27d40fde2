// The card's "more" menu.

import { useDropdown } from "@/widgets";

export type CardAction = "pin" | "rename" | "info" | "new-window" | "delete";

export interface CardMenuProps {
  pinned: boolean;
  onAction: (action: CardAction) => void;
}

export function CardMenu({ pinned, onAction }: CardMenuProps) {
  const menu = useDropdown<HTMLButtonElement, HTMLDivElement>();
  const entry = (action: CardAction, label: string, danger = false) => (
    <button
      type="button"
      role="menuitem"
      className={danger ? "home-menu__item home-menu__item--danger" : "home-menu__item"}
      onClick={() => {
        menu.setOpen(false);
        onAction(action);
      }}
    >
      {label}
    </button>
  );
  return (
    <div className="project-card__more" onClick={(event) => event.stopPropagation()}>
      <button type="button" ref={menu.triggerRef} className="project-card__more-button" aria-label="更多操作" onClick={menu.toggle}>
        ⋯
      </button>
      {menu.open && (
        <div ref={menu.menuRef} role="menu" className={menu.dropUp ? "home-menu home-menu--up" : "home-menu"}>
          {entry("pin", pinned ? "取消置顶" : "置顶")}
          {entry("rename", "重命名")}
          {entry("info", "项目信息")}
          {entry("new-window", "在新窗口打开")}
          <div className="home-menu__separator" role="separator" />
          {entry("delete", "删除", true)}
        </div>
      )}
    </div>
  );
}
