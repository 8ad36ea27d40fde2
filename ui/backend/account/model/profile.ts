// The logged-in user as the backend describes them, and the texts the account screens show.

import { isRecord, textHead } from "@/kit";

export interface UserProfile {
  nickname?: string | null;
  email?: string | null;
  username?: string | null;
  phone?: string | null;
}

export const AccountMessage = {
  NO_TOKEN: "后端没有返回 token",
  /** Followed by the store's reason. */
  LOGIN_NOT_SAVED: "登录成功，但登录状态未能保存：",
  NEW_PASSWORD_REQUIRED: "请输入新密码",
  PROFILE_SAVED: "资料已保存",
  PASSWORD_CHANGED: "密码已修改",
  LOGGED_OUT_BADGE: "未登录",
} as const;

const PROFILE_FIELDS = ["nickname", "email", "username", "phone"] as const;

/** Only text fields are taken; anything else reads as missing. */
export function readProfile(answer: unknown): UserProfile | null {
  if (!isRecord(answer)) return null;
  const profile: UserProfile = {};
  for (const field of PROFILE_FIELDS) {
    const value = answer[field];
    if (typeof value === "string") profile[field] = value;
  }
  return profile;
}

const present = (value: string | null | undefined): value is string => value !== undefined && value !== null;

export function displayName(user: UserProfile | null): string | null {
  if (!user) return null;
  return [user.nickname, user.email, user.username].find(present) ?? null;
}

/**
 * How much of a name the badge and the menu draw: far more than their bounded width shows (it cuts
 * the rest with an ellipsis), and little enough that a backend's name of any length costs nothing.
 */
const SHOWN_NAME_MAX_CHARS = 100;

export function shownName(name: string): string {
  return textHead(name, SHOWN_NAME_MAX_CHARS);
}

/** The name's first character, a character of two code units kept whole. */
export function initialOf(name: string | null): string {
  const first = name ? name.codePointAt(0) : undefined;
  return first === undefined ? "·" : String.fromCodePoint(first);
}

const trimmedOrNull = (text: string) => (text.trim() === "" ? null : text.trim());

export function profileChanges(nickname: string, phone: string): { nickname: string | null; phone: string | null } {
  return { nickname: trimmedOrNull(nickname), phone: trimmedOrNull(phone) };
}

/** The login request's fields: the address without surrounding blanks, the password as typed. */
export function loginFields(email: string, password: string): { email: string; password: string } {
  return { email: email.trim(), password };
}

export function canSubmitLogin(email: string, password: string, agreed: boolean): boolean {
  return agreed && email.trim() !== "" && password !== "";
}
