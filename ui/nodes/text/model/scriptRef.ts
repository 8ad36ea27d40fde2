import type { MediaRef } from "@/canvas";

/** The stored file a text node's data names, or null for an inline text. */
export function scriptRefOf(value: unknown): MediaRef | null {
  return typeof value === "object" && value !== null && typeof (value as MediaRef).md5 === "string" && (value as MediaRef).md5 !== ""
    ? (value as MediaRef)
    : null;
}
