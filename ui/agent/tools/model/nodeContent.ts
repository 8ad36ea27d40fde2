// What a node holds as text for the agent, and where it lives when a script file holds it.

import { isRecord } from "@/kit";
import type { CanvasNode, MediaRef } from "@/canvas";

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
