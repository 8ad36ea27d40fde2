// The home view's user badge: "未登录" opens the login window; a name opens the user menu on hover,
// with the profile and password dialogs and the logout confirmation behind it.

import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { ConfirmDialog } from "@/widgets";
import { AccountMessage, displayName, shownName } from "../model/profile";
import { logout, openLoginWindow } from "../wiring/session";
import { useAccount } from "../wiring/useAccount";
import { AccountDialog, type AccountDialogKind } from "./AccountDialog";
import { UserMenu, type MenuAnchor } from "./UserMenu";
import "./account.css";

const MENU_CLOSE_DELAY_MS = 200;

/** Opens at once; closes a moment after the pointer left, unless it came back meanwhile. */
function useHoverMenu() {
  const [anchor, setAnchor] = useState<MenuAnchor | null>(null);
  const closeTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cancelClose = () => {
    if (closeTimer.current !== null) clearTimeout(closeTimer.current);
    closeTimer.current = null;
  };
  useEffect(() => cancelClose, []);
  return {
    anchor,
    open(next: MenuAnchor) {
      cancelClose();
      setAnchor(next);
    },
    keep: cancelClose,
    closeSoon() {
      cancelClose();
      closeTimer.current = setTimeout(() => setAnchor(null), MENU_CLOSE_DELAY_MS);
    },
    close() {
      cancelClose();
      setAnchor(null);
    },
  };
}

export function UserBadge() {
  const [account, state] = useAccount();
  const menu = useHoverMenu();
  const [dialog, setDialog] = useState<AccountDialogKind | null>(null);
  const [confirmingLogout, setConfirmingLogout] = useState(false);

  if (!account.resolved) return null;
  const name = displayName(account.user);

  if (name === null || account.user === null) {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Enter" && event.key !== " ") return;
      event.preventDefault();
      openLoginWindow();
    };
    return (
      <div className="user-badge user-badge--guest" role="button" tabIndex={0} onClick={openLoginWindow} onKeyDown={onKeyDown}>
        {AccountMessage.LOGGED_OUT_BADGE}
      </div>
    );
  }

  const showDialog = (kind: AccountDialogKind) => {
    menu.close();
    setDialog(kind);
  };

  async function confirmLogout() {
    setConfirmingLogout(false);
    await logout().catch(() => {});
    state.forgetUser();
    setDialog(null);
    openLoginWindow();
  }

  return (
    <>
      <div
        className="user-badge"
        onMouseEnter={(event) => {
          if (dialog !== null || confirmingLogout) return;
          const rect = event.currentTarget.getBoundingClientRect();
          menu.open({ bottom: rect.bottom, right: rect.right });
        }}
        onMouseLeave={menu.closeSoon}
      >
        {shownName(name)}
      </div>
      {menu.anchor && (
        <UserMenu
          user={account.user}
          anchor={menu.anchor}
          onPointerEnter={menu.keep}
          onPointerLeave={menu.closeSoon}
          onEditProfile={() => showDialog("profile")}
          onChangePassword={() => showDialog("password")}
          onLogout={() => {
            menu.close();
            setConfirmingLogout(true);
          }}
        />
      )}
      {dialog !== null && <AccountDialog kind={dialog} user={account.user} onSaved={state.reload} onClose={() => setDialog(null)} />}
      <ConfirmDialog
        open={confirmingLogout}
        title="退出登录"
        message="确定要退出登录吗？"
        confirmText="退出登录"
        cancelText="取消"
        danger
        onConfirm={() => void confirmLogout()}
        onCancel={() => setConfirmingLogout(false)}
      />
    </>
  );
}
