// What a node holds as text for the agent, and where it lives when a script file holds it.

import { isRecord } from "@/kit";
import type { CanvasNode, MediaRef } from "@/canvas";
import type { NodeReference } from "./nodeReference";

export function inlineContent(node: CanvasNode): string {
  const { content, prompt } = node.data ?? {};
  if (typeof content === "string") return content;
  return typeof prompt === "string" ? prompt : "";
}

/** The script file of a text node whose text lives in one; "txt" when it names no extension. */
export function scriptFileOf(node: CanvasNode): MediaRef | null {
  if (node.type !== "text") return null;
  const script = node.data?.script;
  if (!isRecord(script) || typeof script.md5 !== "string" || script.md5 === "") return null;
  const ext = typeof script.ext === "string" && script.ext !== "" ? script.ext : "txt";
  return { md5: script.md5, ext };
}

/**
 * The most a get_node_content answer may hold, in code units: a whole script file as read (8 MiB)
 * fits with room to spare. A repeated id repeats its entry, so a short call could otherwise ask for
 * gigabytes.
 */
export const CONTENT_ANSWER_MAX_CHARS = 16 * 1024 * 1024;

/** An entry's share of the answer: its reference as JSON, the context with its key and quotes, a comma. */
export function contentEntryChars(reference: NodeReference, contextChars: number): number {
  return JSON.stringify(reference).length + contextChars + 14;
}

/**
 * Why the answer of these entries (each one's size, by node) is not to be built, or null when it may
 * be. Counts only until the bound is passed.
 */
export function contentAnswerRefusal<Node>(entries: readonly Node[], entryChars: ReadonlyMap<Node, number>): string | null {
  let chars = 2;
  for (const entry of entries) {
    chars += entryChars.get(entry) ?? 0;
    if (chars > CONTENT_ANSWER_MAX_CHARS) {
      return `Answer too large: the ${entries.length} entries asked for hold more than ${CONTENT_ANSWER_MAX_CHARS} characters; ask for fewer nodes at a time`;
    }
  }
  return null;
}
