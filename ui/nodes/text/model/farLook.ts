// A text node zoomed far out: the grey placeholder lines while it holds any text (inline or a
// stored script), on a colour the user gave it.

import type { FarLook, NodeData } from "@/canvas";
import { scriptRefOf } from "./scriptRef";

export function textFarLook(data: NodeData): FarLook {
  const fill = typeof data.backgroundColor === "string" && data.backgroundColor !== "" ? data.backgroundColor : undefined;
  const lines = (typeof data.content === "string" && data.content !== "") || scriptRefOf(data.script) !== null;
  return fill ? { fill, lines } : { lines };
}
