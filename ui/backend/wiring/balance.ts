// The user's wallet balance as this page knows it: null while unknown, fetched at most every 5 s
// for one token, and never overwritten by an answer older than the latest fetch.

import { isFiniteNumber, isRecord } from "@/kit";
import { createListeners } from "../model/listeners";
import { onPushSocketState } from "./pushSocket";
import { apiRequest } from "./request";
import { backendRuntime } from "./runtime";
import { getTokens, onTokensChange } from "./tokens";

const FETCH_THROTTLE_MS = 5_000;

let balance: number | null = null;
/** The user token the balance belongs to; undefined before the first refresh. */
let balanceToken: string | null | undefined;
let lastFetchAt: number | null = null;
let fetchCount = 0;
let watchersInstalled = false;
const listeners = createListeners<[number | null]>();

function putBalance(value: number | null): void {
  if (value === balance) return;
  balance = value;
  listeners.notify(value);
}

export function getBalance(): number | null {
  return balance;
}

export function setBalance(value: unknown): void {
  if (isFiniteNumber(value)) putBalance(value);
}

export function setBalanceFromWallet(wallet: unknown): void {
  if (isRecord(wallet)) setBalance(wallet.balance);
}

export async function refreshBalance(force = false): Promise<void> {
  const token = getTokens().userToken;
  if (balanceToken === undefined || token !== balanceToken) {
    balanceToken = token;
    lastFetchAt = null;
    // Answers still on their way belong to the earlier token.
    fetchCount++;
    putBalance(null);
  }
  if (token === null) return;
  const now = backendRuntime().clock.now();
  if (force) lastFetchAt = null;
  if (lastFetchAt !== null && now - lastFetchAt < FETCH_THROTTLE_MS) return;
  lastFetchAt = now;
  const fetch = ++fetchCount;
  try {
    const wallet = await apiRequest("/api/wallet");
    if (fetch === fetchCount) setBalanceFromWallet(wallet);
  } catch {
    // The balance stays as it was; the next trigger tries again.
  }
}

function installWatchers(): void {
  watchersInstalled = true;
  onTokensChange(() => void refreshBalance());
  onPushSocketState((open) => {
    if (open && balance === null) void refreshBalance(true);
  });
}

/** The first display of the balance starts its upkeep, and a fetch while it is unknown. */
export function onBalanceChange(listener: (balance: number | null) => void): () => void {
  const unsubscribe = listeners.add(listener);
  if (!watchersInstalled) {
    installWatchers();
    if (balance === null) void refreshBalance();
  }
  return unsubscribe;
}
