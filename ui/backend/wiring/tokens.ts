// The user's and the guest's tokens as the store holds them, and a snapshot that changes only
// when either does. Other windows' logins and logouts arrive through the store.

import {
  AUTH_TOKEN_KEY,
  deleteStoreValue,
  GUEST_TOKEN_KEY,
  refreshTokenKeys,
  setStoreValue,
  subscribeStoreKeys,
  TOKEN_KEYS,
} from "@/persistence";
import { createListeners } from "../model/listeners";
import { storedToken } from "./request";

export interface TokenSnapshot {
  readonly userToken: string | null;
  readonly guestToken: string | null;
}

let snapshot: TokenSnapshot | null = null;
const listeners = createListeners<[TokenSnapshot]>();

function readSnapshot(): TokenSnapshot {
  return Object.freeze({ userToken: storedToken(AUTH_TOKEN_KEY), guestToken: storedToken(GUEST_TOKEN_KEY) });
}

export function getTokens(): TokenSnapshot {
  snapshot ??= readSnapshot();
  return snapshot;
}

export function onTokensChange(listener: (tokens: TokenSnapshot) => void): () => void {
  return listeners.add(listener);
}

/** Reads the store cache again; subscribers hear of it only when a token differs. */
export function refreshTokens(): void {
  const previous = getTokens();
  const next = readSnapshot();
  if (next.userToken === previous.userToken && next.guestToken === previous.guestToken) return;
  snapshot = next;
  listeners.notify(next);
}

/** The file follows after the store's write delay. */
export function setUserToken(token: string): void {
  setStoreValue(AUTH_TOKEN_KEY, token);
  refreshTokens();
}

/** Saved to the file before it completes. */
export async function clearUserToken(): Promise<void> {
  await deleteStoreValue(AUTH_TOKEN_KEY);
  refreshTokens();
}

export async function setGuestTokenValue(token: string | null): Promise<void> {
  if (token === null) await deleteStoreValue(GUEST_TOKEN_KEY);
  else setStoreValue(GUEST_TOKEN_KEY, token);
  refreshTokens();
}

export async function reloadTokens(): Promise<void> {
  await refreshTokenKeys();
  refreshTokens();
}

let watching = false;

/** Follows other windows' token changes, then reads both keys again. Once per page. */
export async function watchTokenKeys(): Promise<void> {
  if (!watching) {
    watching = true;
    await subscribeStoreKeys(TOKEN_KEYS, refreshTokens);
  }
  await reloadTokens();
}
