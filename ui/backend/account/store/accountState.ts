// Who is logged in, as one title bar's account display knows it: loaded for the current user token,
// where only the newest load may set the user.

import { createListeners } from "../../model/listeners";
import type { UserProfile } from "../model/profile";

export interface AccountSnapshot {
  readonly user: UserProfile | null;
  /** Known to be logged in with a loaded user, or known to be logged out. */
  readonly resolved: boolean;
  readonly loading: boolean;
}

export interface AccountSources {
  userToken(): string | null;
  /** None when logged out or on any failure. */
  fetchUser(): Promise<UserProfile | null>;
}

export type AccountState = ReturnType<typeof createAccountState>;

export function createAccountState(sources: AccountSources) {
  let snapshot: AccountSnapshot = { user: null, resolved: false, loading: false };
  /** Undefined until the first load. */
  let loadedFor: string | null | undefined;
  let loads = 0;
  let disposed = false;
  const listeners = createListeners<[]>();

  function put(changes: Partial<AccountSnapshot>): void {
    snapshot = { ...snapshot, ...changes };
    listeners.notify();
  }

  function load(): void {
    const token = sources.userToken();
    if (token !== loadedFor) put({ user: null, resolved: token === null });
    loadedFor = token;
    const load_ = ++loads;
    put({ loading: true });
    void sources.fetchUser().then((user) => {
      if (load_ !== loads || disposed) return;
      put({ loading: false, user, resolved: true });
    });
  }

  return {
    getSnapshot: () => snapshot,
    subscribe: (listener: () => void) => listeners.add(listener),
    /** The first use. */
    start(): void {
      disposed = false;
      if (loadedFor === undefined) load();
    },
    /** After the profile changed. */
    reload: load,
    /** A new token snapshot: a different user token loads again. */
    tokensChanged(): void {
      if (sources.userToken() !== loadedFor) load();
    },
    /** Focus or a socket opening: tries again for a token whose user failed to load. */
    retryMissingUser(): void {
      const token = sources.userToken();
      if (token !== null && token === loadedFor && snapshot.user === null && !snapshot.loading) load();
    },
    forgetUser(): void {
      put({ user: null });
    },
    /** The display is gone: answers still on their way are dropped. */
    dispose(): void {
      disposed = true;
    },
  };
}
