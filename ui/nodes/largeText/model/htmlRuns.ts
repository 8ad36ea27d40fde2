// Blocks of the index that an HTML block runs through. The index cuts a text at blank lines and at
// its size limit, while a comment, a script or style, or an element like a collapsed details goes
// on past both: rendered one by one, their blocks would show what the whole text hides.

import { BlockScanner } from "../../markdown";
import type { BlockTexts } from "./windowText";

/** The first and the last block of a run. */
export type BlockRun = [number, number];

export interface JoinedTexts extends BlockTexts {
  /** The runs of more than one block found. */
  runs: BlockRun[];
  /** The first block of an HTML block still open after the last block, or null. */
  openFrom: number | null;
}

/**
 * Joins the blocks of each HTML run into its first block, which is then rendered as the whole text
 * renders it; the others are left empty. `text` is the window's text, starting at `base`.
 */
export function joinHtmlRuns(text: string, base: number, from: number, { starts, texts }: BlockTexts): JoinedTexts {
  const joined = [...texts];
  const runs: BlockRun[] = [];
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
  return { starts, texts: joined, runs, openFrom: runStart >= 0 ? from + runStart : null };
}

/**
 * What the scans of one text found about its HTML runs: the blocks they went through, and the run
 * each later block of a run belongs to. A window starts only where a scan found no run going on.
 */
export class HtmlRunMap {
  private readonly runStarts = new Map<number, number>();
  /** The blocks scanned, as first and last block, in order and apart. */
  private scanned: BlockRun[] = [];

  /** Blocks `first` to `last` were scanned from a start outside any run, finding `runs`. */
  record(first: number, last: number, runs: readonly BlockRun[]): void {
    for (const [runFirst, runLast] of runs) for (let block = runFirst + 1; block <= runLast; block++) this.runStarts.set(block, runFirst);
    const kept = this.scanned.filter(([a, b]) => b < first - 1 || a > last + 1);
    const touching = this.scanned.filter((span) => !kept.includes(span));
    const merged: BlockRun = [Math.min(first, ...touching.map(([a]) => a)), Math.max(last, ...touching.map(([, b]) => b))];
    this.scanned = [...kept, merged].sort((x, y) => x[0] - y[0]);
  }

  /** The first block of the run holding `block`, the block itself outside a run; undefined where no scan reached. */
  runStartOf(block: number): number | undefined {
    const runStart = this.runStarts.get(block);
    if (runStart !== undefined) return runStart;
    return this.scanned.some(([a, b]) => a <= block && block <= b) ? block : undefined;
  }

  /** The last block before `block`, and not before `floor`, that a scan can start from, if one was scanned. */
  startBefore(block: number, floor: number): number | undefined {
    let latest: number | undefined;
    for (const [a, b] of this.scanned) if (a < block) latest = Math.min(b, block - 1);
    if (latest === undefined) return undefined;
    const runStart = this.runStartOf(latest)!;
    return runStart >= floor ? runStart : undefined;
  }

  /** How many blocks right before `block`, up to `most`, a window may start earlier without starting inside a run. */
  cleanBlocksBefore(block: number, most: number): number {
    let count = 0;
    while (count < most && this.runStartOf(block - count - 1) === block - count - 1) count++;
    return count;
  }
}
