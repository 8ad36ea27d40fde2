// A text node zoomed far out: its frame in the text's background (see textNode.css), and a colour
// the user gave the text, which still shows at that size.

import type { NodeBodyProps } from "@/canvas";
import "./textNode.css";

export function FarTextBody({ data }: NodeBodyProps) {
  const background = typeof data.backgroundColor === "string" && data.backgroundColor !== "" ? data.backgroundColor : null;
  return background && <div className="text-node__far" style={{ background }} />;
}
