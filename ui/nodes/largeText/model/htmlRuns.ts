// Blocks of the index that an HTML block runs through. The index cuts a text at blank lines and at
// its size limit, while a comment, a script or style, or an element like a collapsed details goes
// on past both: rendered one by one, their blocks would show what the whole text hides.

import { BlockScanner } from "../../markdown";
import type { BlockTexts } from "./windowText";

export interface JoinedTexts extends BlockTexts {
  /** The runs of more than one block found, as first and last block. */
  runs: [number, number][];
  /** An HTML block is still open after the last block. */
  openAtEnd: boolean;
}

/**
 * Joins the blocks of each HTML run into its first block, which is then rendered as the whole text
 * renders it; the others are left empty. `text` is the window's text, starting at `base`.
 */
export function joinHtmlRuns(text: string, base: number, from: number, { starts, texts }: BlockTexts): JoinedTexts {
  const joined = [...texts];
  const runs: [number, number][] = [];
  const scanner = new BlockScanner(text);
  let runStart = -1;
  for (let at = 0; at < texts.length; at++) {
    const end = starts[at]! - base + texts[at]!.length;
    scanner.scan(end);
    const open = scanner.inHtml;
    if (runStart < 0 && open) runStart = at;
    if (runStart >= 0 && (!open || at === texts.length - 1) && at > runStart) {
      joined[runStart] = text.slice(starts[runStart]! - base, end);
      joined.fill("", runStart + 1, at + 1);
      runs.push([from + runStart, from + at]);
    }
    if (!open) runStart = -1;
  }
  return { starts, texts: joined, runs, openAtEnd: runStart >= 0 };
}
