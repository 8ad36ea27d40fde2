// What the stand-in keeps and prints of a request: tokens become their labels, passwords a
// short fingerprint (tests compare it with `fingerprint(expected)`), inline data its length.
import crypto from "node:crypto";

const SECRET_KEYS = new Set(["password", "newPassword", "currentPassword", "token"]);

export const fingerprint = (secret) => `<redacted ${crypto.createHash("sha256").update(String(secret)).digest("hex").slice(0, 12)}>`;

/** A request target with the value of its `token` query replaced. */
export function redactTarget(target) {
  return target.replace(/([?&]token=)[^&]*/g, "$1<redacted>");
}

export function redactBody(value, key = "") {
  if (SECRET_KEYS.has(key) && value !== null && value !== undefined) return fingerprint(value);
  if (typeof value === "string" && value.startsWith("data:") && value.length > 80)
    return `${value.slice(0, value.indexOf(",") + 1)}…(${value.length} chars)`;
  if (Array.isArray(value)) return value.map((item) => redactBody(item));
  if (value && typeof value === "object")
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [k, redactBody(v, k)]));
  return value;
}
