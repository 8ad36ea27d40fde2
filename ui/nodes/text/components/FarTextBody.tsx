// A text node zoomed far out: one element in the text's background (a colour the user gave it
// included) that paints the same grey placeholder lines a node out of detail shows, as one
// layered background instead of six elements.

import type { NodeBodyProps } from "@/canvas";
import { scriptRefOf } from "../model/scriptRef";
import "./textNode.css";

export function FarTextBody({ data }: NodeBodyProps) {
  const background = typeof data.backgroundColor === "string" && data.backgroundColor !== "" ? data.backgroundColor : undefined;
  const hasText = (typeof data.content === "string" && data.content !== "") || scriptRefOf(data.script) !== null;
  if (!hasText && !background) return null;
  return <div className={hasText ? "text-node__far text-node__far--lines" : "text-node__far"} style={{ backgroundColor: background }} />;
}
