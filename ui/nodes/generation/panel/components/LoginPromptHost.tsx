// The dialog that asks a user who is not logged in to log in before generating.

import { useSyncExternalStore } from "react";
import { openLoginWindow } from "@/backend";
import { ConfirmDialog } from "@/widgets";
import { LOGIN_PROMPT_TITLE, loginPromptMessage } from "../model/handOverRules";
import { closeLoginPrompt, loginPrompt } from "../store/loginPrompt";

const kindOf = () => loginPrompt.getState().kind;

export function LoginPromptHost() {
  const kind = useSyncExternalStore(loginPrompt.subscribe, kindOf);
  return (
    <ConfirmDialog
      open={kind !== null}
      title={LOGIN_PROMPT_TITLE}
      message={kind === null ? "" : loginPromptMessage(kind)}
      confirmText="去登录"
      cancelText="取消"
      onConfirm={() => {
        closeLoginPrompt();
        openLoginWindow();
      }}
      onCancel={closeLoginPrompt}
    />
  );
}
