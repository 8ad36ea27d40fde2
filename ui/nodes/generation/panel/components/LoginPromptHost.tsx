// The dialog that asks a user who is not logged in to log in before generating.

import { useEffect, useSyncExternalStore } from "react";
import { getTokens, onTokensChange, openLoginWindow } from "@/backend";
import { ConfirmDialog } from "@/widgets";
import { LOGIN_PROMPT_TITLE, loginPromptMessage } from "../model/handOverRules";
import { closeLoginPrompt, loginPrompt } from "../store/loginPrompt";

const kindOf = () => loginPrompt.getState().kind;

/** A login in any window answers the prompt: it would otherwise stay over the new account's badge. */
function closeOnLogin(): () => void {
  let userToken = getTokens().userToken;
  return onTokensChange((tokens) => {
    const loggedIn = tokens.userToken !== null && tokens.userToken !== userToken;
    userToken = tokens.userToken;
    if (loggedIn) closeLoginPrompt();
  });
}

export function LoginPromptHost() {
  const kind = useSyncExternalStore(loginPrompt.subscribe, kindOf);
  useEffect(closeOnLogin, []);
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
