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
 * The most a get_node_content answer may send, in bytes of its JSON: a whole script file of text as
 * read (8 MiB) fits. A repeated id repeats its entry, so a short call could otherwise ask for
 * gigabytes.
 */
export const CONTENT_ANSWER_MAX_BYTES = 16 * 1024 * 1024;

const SHORT_ESCAPES = new Set([0x08, 0x09, 0x0a, 0x0c, 0x0d, 0x22, 0x5c]);

/** Bytes of the text written as a JSON string (quotes included) and sent as UTF-8, counted without writing it. */
export function jsonTextBytes(text: string): number {
  let bytes = 2;
  for (let i = 0; i < text.length; i++) {
    const code = text.charCodeAt(i);
    if (SHORT_ESCAPES.has(code)) bytes += 2;
    else if (code < 0x20) bytes += 6;
    else if (code < 0x80) bytes += 1;
    else if (code < 0x800) bytes += 2;
    else if (code >= 0xd800 && code <= 0xdfff) {
      const next = text.charCodeAt(i + 1);
      if (code <= 0xdbff && next >= 0xdc00 && next <= 0xdfff) {
        bytes += 4;
        i++;
      } else bytes += 6; // a lone surrogate is written as its escape
    } else bytes += 3;
  }
  return bytes;
}

/** An entry's share of the answer: its reference as JSON, the context with its key, a comma. */
export function contentEntryBytes(reference: NodeReference, contextBytes: number): number {
  return new TextEncoder().encode(JSON.stringify(reference)).length + ',"context":'.length + contextBytes + 1;
}

/**
 * Why the answer of these entries (each one's size, by node) is not to be built, or null when it may
 * be. Counts only until the bound is passed.
 */
export function contentAnswerRefusal<Node>(entries: readonly Node[], entryBytes: ReadonlyMap<Node, number>): string | null {
  let bytes = 2;
  for (const entry of entries) {
    bytes += entryBytes.get(entry) ?? 0;
    if (bytes > CONTENT_ANSWER_MAX_BYTES) {
      return `Answer too large: the ${entries.length} entries asked for hold more than ${CONTENT_ANSWER_MAX_BYTES} bytes; ask for fewer nodes at a time`;
    }
  }
  return null;
}
