// Tags of a project: at most 8, each at most 12 UTF-16 units, no duplicates.

import { textStart } from "@/kit";

export const MAX_TAGS = 8;
export const MAX_TAG_LENGTH = 12;

export const TAG_LIMIT_MESSAGE = `最多 ${MAX_TAGS} 个标签`;

export type TagAddition =
  | { outcome: "empty" }
  | { outcome: "duplicate" }
  | { outcome: "full" }
  | { outcome: "added"; tags: string[] };

export function addTag(tags: readonly string[], typed: string): TagAddition {
  const tag = textStart(typed.trim(), MAX_TAG_LENGTH);
  if (tag === "") return { outcome: "empty" };
  if (tags.includes(tag)) return { outcome: "duplicate" };
  if (tags.length >= MAX_TAGS) return { outcome: "full" };
  return { outcome: "added", tags: [...tags, tag] };
}

/** The tags with the field's pending text added by the same rule, without any message. */
export function withPendingTag(tags: readonly string[], typed: string): string[] {
  const addition = addTag(tags, typed);
  return addition.outcome === "added" ? addition.tags : [...tags];
}
