// How much text a creation or an update may give a node. The label is laid out whole wherever the
// node's title shows; the content becomes a text node's text (in the node or its stored file) or a
// media node's prompt, both edited whole, so it may be no longer than a text node's editor opens.
// Beyond that it could be shown and saved, at every save of the canvas, but never edited again.

import type { JsonRecord } from "@/kit";
import { NODE_KINDS } from "@/nodes/kinds";
import { labelArg, LABEL_MAX_CHARS } from "./labelArg";

export const CONTENT_MAX_CHARS = NODE_KINDS.text.editLimitCu;

interface TextBound {
  name: string;
  text(args: JsonRecord): string | null;
  max: number;
}

const BOUNDS: readonly TextBound[] = [
  { name: "Label", text: (args) => labelArg(args.label), max: LABEL_MAX_CHARS },
  { name: "Content", text: (args) => (typeof args.content === "string" ? args.content : null), max: CONTENT_MAX_CHARS },
];

/** Why the arguments cannot be taken, or null when they can. */
export function argsRefusal(args: JsonRecord): string | null {
  for (const { name, text, max } of BOUNDS) {
    const length = text(args)?.length ?? 0;
    if (length > max) return `${name} too long: ${length} characters, at most ${max}`;
  }
  return null;
}
