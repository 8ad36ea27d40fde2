// The account's backend operations and the login window's own window.

import { isRecord, textStart } from "@/kit";
import { flushStores } from "@/persistence";
import { openLoginWindow as openLoginWindowOfShell, requestWindowCloseByShell, startDraggingWindow } from "@/native";
import { ApiError } from "../../model/apiError";
import { apiRequest } from "../../wiring/request";
import { clearUserToken, getTokens, setUserToken } from "../../wiring/tokens";
import { AccountMessage, loginFields, readProfile, type UserProfile } from "../model/profile";

const DETAIL_LIMIT = 500;
const jsonBody = (value: unknown) => JSON.stringify(value);

function storeFailureText(error: unknown): string {
  return typeof error === "string" ? error : error instanceof Error ? error.message : "未知错误";
}

/**
 * Logs in (a new address registers) and stores the token. The store is written at once so the other
 * windows know before the login window closes; when that fails, the login does not count as done.
 */
export async function emailLogin(email: string, password: string): Promise<void> {
  const answer = await apiRequest("/api/auth/email-login", {
    method: "POST",
    anonymous: true,
    body: jsonBody(loginFields(email, password)),
  });
  const token = isRecord(answer) ? answer.token : undefined;
  if (typeof token !== "string" || token === "") {
    throw new ApiError(AccountMessage.NO_TOKEN, 200, textStart(JSON.stringify(answer) ?? "", DETAIL_LIMIT), null);
  }
  setUserToken(token);
  try {
    await flushStores();
  } catch (error) {
    throw new Error(AccountMessage.LOGIN_NOT_SAVED + storeFailureText(error));
  }
}

export function logout(): Promise<void> {
  return clearUserToken();
}

export function isLoggedIn(): boolean {
  return getTokens().userToken !== null;
}

export async function fetchCurrentUser(): Promise<UserProfile | null> {
  if (!isLoggedIn()) return null;
  try {
    return readProfile(await apiRequest("/api/auth/me"));
  } catch {
    return null;
  }
}

export async function updateProfile(changes: { nickname: string | null; phone: string | null }): Promise<void> {
  await apiRequest("/api/users/me", { method: "PUT", body: jsonBody(changes) });
}

export async function changePassword(newPassword: string, currentPassword: string | null): Promise<void> {
  await apiRequest("/api/users/me/password", { method: "PUT", body: jsonBody({ newPassword, currentPassword }) });
}

/** Its failures are of no concern: the window simply does not appear. */
export function openLoginWindow(): void {
  void openLoginWindowOfShell();
}

export function closeOwnWindow(): void {
  void requestWindowCloseByShell().catch(() => {});
}

export function dragOwnWindow(): void {
  void startDraggingWindow().catch(() => {});
}
