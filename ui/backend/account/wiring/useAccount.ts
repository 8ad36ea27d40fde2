// One title bar's account state, kept current: token changes, the window regaining focus and the
// push socket opening load the user again where needed.

import { useEffect, useMemo, useSyncExternalStore } from "react";
import { onPushSocketState } from "../../wiring/pushSocket";
import { getTokens, onTokensChange, reloadTokens } from "../../wiring/tokens";
import { createAccountState, type AccountState, type AccountSnapshot } from "../store/accountState";
import { fetchCurrentUser } from "./session";

export function useAccount(): [AccountSnapshot, AccountState] {
  const state = useMemo(() => createAccountState({ userToken: () => getTokens().userToken, fetchUser: fetchCurrentUser }), []);
  useEffect(() => {
    state.start();
    const onFocus = () => void reloadTokens().then(() => state.retryMissingUser());
    window.addEventListener("focus", onFocus);
    const stopTokens = onTokensChange(() => state.tokensChanged());
    const stopSocket = onPushSocketState((open) => {
      if (open) state.retryMissingUser();
    });
    return () => {
      window.removeEventListener("focus", onFocus);
      stopTokens();
      stopSocket();
      state.dispose();
    };
  }, [state]);
  return [useSyncExternalStore(state.subscribe, state.getSnapshot), state];
}
