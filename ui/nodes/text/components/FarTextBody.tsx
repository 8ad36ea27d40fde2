// A text node zoomed far out: one element in the text's background (a colour the user gave it
// included) that paints the same grey placeholder lines a node out of detail shows, as one
// layered background instead of six elements. Only a colour needs the rounded corners: the lines
// keep clear of them, and a rounded clip around each node's lines costs every pan frame.

import type { NodeBodyProps } from "@/canvas";
import { scriptRefOf } from "../model/scriptRef";
import "./textNode.css";

export function FarTextBody({ data }: NodeBodyProps) {
  const background = typeof data.backgroundColor === "string" && data.backgroundColor !== "" ? data.backgroundColor : undefined;
  const hasText = (typeof data.content === "string" && data.content !== "") || scriptRefOf(data.script) !== null;
  if (!hasText && !background) return null;
  const classes = ["text-node__far"];
  if (hasText) classes.push("text-node__far--lines");
  if (background) classes.push("text-node__far--filled");
  return <div className={classes.join(" ")} style={{ backgroundColor: background }} />;
}
