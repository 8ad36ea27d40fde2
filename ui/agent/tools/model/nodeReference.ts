// How the agent is told which node is meant: in tool results and in chat attachments.

import type { CanvasNode } from "@/canvas";

export interface NodeReference {
  type: string;
  id: string;
  label: string;
  kind?: string;
}

function nonBlankText(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

export function nodeReference(node: CanvasNode): NodeReference {
  const data = node.data ?? {};
  const reference: NodeReference = {
    type: typeof node.type === "string" && node.type !== "" ? node.type : "unknown",
    id: node.id,
    label: nonBlankText(data.label) ?? nonBlankText(data.title) ?? nonBlankText(data.name) ?? node.id,
  };
  if (typeof data.kind === "string" && data.kind !== "") reference.kind = data.kind;
  return reference;
}
