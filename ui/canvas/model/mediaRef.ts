import type { MediaRef } from "./types";

/** The stored file a node's data field names, or null when it names none. */
export function mediaRefOf(value: unknown): MediaRef | null {
  return typeof value === "object" && value !== null && typeof (value as MediaRef).md5 === "string" && (value as MediaRef).md5 !== ""
    ? (value as MediaRef)
    : null;
}
