// The menu under the user badge: who is logged in, the wallet figures and the account actions.

import type { MouseEventHandler } from "react";
import { WalletFigures } from "../../usage/components/WalletFigures";
import { displayName, initialOf, shownName, type UserProfile } from "../model/profile";

export interface MenuAnchor {
  bottom: number;
  right: number;
}

interface UserMenuProps {
  user: UserProfile;
  anchor: MenuAnchor;
  onPointerEnter: MouseEventHandler;
  onPointerLeave: MouseEventHandler;
  onEditProfile: () => void;
  onChangePassword: () => void;
  onLogout: () => void;
}

const MENU_GAP_PX = 6;
const MENU_RIGHT_OVERHANG_PX = 14;

export function UserMenu({ user, anchor, onPointerEnter, onPointerLeave, onEditProfile, onChangePassword, onLogout }: UserMenuProps) {
  const name = displayName(user);
  return (
    <div
      className="user-menu"
      role="menu"
      style={{ top: anchor.bottom + MENU_GAP_PX, right: window.innerWidth - (anchor.right + MENU_RIGHT_OVERHANG_PX) }}
      onMouseEnter={onPointerEnter}
      onMouseLeave={onPointerLeave}
    >
      <div className="user-menu__head">
        <span className="user-menu__initial">{initialOf(name)}</span>
        <div className="user-menu__who">
          <div className="user-menu__name">{name === null ? "" : shownName(name)}</div>
          <div className="user-menu__username">{typeof user.username === "string" ? shownName(user.username) : "—"}</div>
        </div>
      </div>
      <WalletFigures />
      <button type="button" role="menuitem" onClick={onEditProfile}>
        编辑资料
      </button>
      <button type="button" role="menuitem" onClick={onChangePassword}>
        改密码
      </button>
      <div className="user-menu__divider" />
      <button type="button" role="menuitem" onClick={onLogout}>
        退出登录
      </button>
    </div>
  );
}
