// Blocks of the index that an HTML block runs through. The index cuts a text at blank lines and at
// its size limit, while a comment, a script or style, or an element like a collapsed details goes
// on past both: rendered one by one, their blocks would show what the whole text hides. Each block
// of a comment, script or style is drawn apart, opening it again: it draws nothing up to the end
// marker, whatever its length. Any other run is joined into its first block, which renders it as
// the whole text does, up to a bound: a longer one (a stray tag with no end) would be rendered and
// laid out as one block, holding the page for seconds. Past the bound its blocks are drawn apart
// too, each opening again what is open at its start: an element's blocks look as inside it, and a
// collapsed element is shown open, since its parts cannot be opened as one.

import { BlockScanner, hidesLines, HTML_RUN_MAX_CU, leadInOf, shownOpen, type OpenHtml } from "../../markdown";
import type { BlockTexts } from "./windowText";

/** The first and the last block of a run. */
export type BlockRun = [number, number];

/**
 * Code units of the part of a run too long to join that is joined into its first block: the run is
 * drawn apart anyway, and a first part no longer than an ordinary block of the index renders and is
 * laid out as quickly, where a longer one held the text's first frame.
 */
export const CUT_RUN_HEAD_CU = 2 * 1024;

/** Consecutive blocks drawn apart, with what is open at the start of each. */
export interface ApartBlocks {
  first: number;
  last: number;
  open: OpenHtml;
}

export interface JoinedTexts extends BlockTexts {
  /** The runs of more than one block joined. */
  runs: BlockRun[];
  /** The blocks of runs too long to join, after their joined start, drawn apart. */
  apart: ApartBlocks[];
  /** The first block of an HTML block still joining after the last block, or null. */
  openFrom: number | null;
  /** What is open after the last block while it is drawn apart, or null. */
  openAfter: OpenHtml | null;
}

const sameOpen = (a: OpenHtml, b: OpenHtml) =>
  a.raw === b.raw && a.element?.opening.source === b.element?.opening.source && a.element?.depth === b.element?.depth;

function addApart(apart: ApartBlocks[], block: number, open: OpenHtml): void {
  const previous = apart[apart.length - 1];
  if (previous && previous.last === block - 1 && sameOpen(previous.open, open)) previous.last = block;
  else apart.push({ first: block, last: block, open });
}

/**
 * Joins the blocks of each HTML run into its first block, up to the bound, and draws the blocks of a
 * longer run apart. `text` is the window's text, starting at `base`; `open` is what is open at its
 * first block (where an earlier scan left a run drawn apart).
 */
export function joinHtmlRuns(text: string, base: number, from: number, { starts, texts }: BlockTexts, open: OpenHtml | null = null): JoinedTexts {
  const joined = [...texts];
  const runs: BlockRun[] = [];
  const apart: ApartBlocks[] = [];
  const scanner = new BlockScanner(text, open ?? undefined);
  const last = texts.length - 1;
  let runStart = -1;
  let drawingApart = open !== null;
  const startOf = (at: number) => starts[at]! - base;
  const endOf = (at: number) => startOf(at) + texts[at]!.length;
  const join = (first: number, to: number, element?: OpenHtml["element"]) => {
    const whole = text.slice(startOf(first), endOf(to));
    joined[first] = element ? shownOpen(whole, element) : whole;
    joined.fill("", first + 1, to + 1);
    if (to > first) runs.push([from + first, from + to]);
  };
  const drawApart = (at: number, atStart: OpenHtml, atEnd: OpenHtml | null) => {
    const hidden = hidesLines(atStart) && atEnd?.raw === atStart.raw;
    joined[at] = hidden ? "" : leadInOf(atStart) + texts[at];
    addApart(apart, from + at, atStart);
  };
  /** What is open at the start and the end of each block of the run being joined, from its second. */
  let runOpens: [OpenHtml, OpenHtml | null][] = [];
  for (let at = 0; at <= last; at++) {
    scanner.scan(startOf(at));
    const atStart = scanner.openHtml;
    scanner.scan(endOf(at));
    const atEnd = scanner.openHtml;
    if (runStart >= 0 && endOf(at) - startOf(runStart) > HTML_RUN_MAX_CU) {
      // Too long to join: its head joined, shown open; the blocks after it drawn apart.
      let head = runStart;
      while (head + 1 < at && endOf(head + 1) - startOf(runStart) <= CUT_RUN_HEAD_CU) head++;
      join(runStart, head, (runOpens[0]?.[0] ?? atStart)?.element);
      runOpens.slice(head - runStart).forEach(([blockStart, blockEnd], offset) => drawApart(head + 1 + offset, blockStart, blockEnd));
      runStart = -1;
      drawingApart = true;
    }
    if (runStart >= 0) {
      runOpens.push([atStart!, atEnd]);
      if (!atEnd || at === last) join(runStart, at);
      if (!atEnd) runStart = -1;
      continue;
    }
    if (drawingApart && atStart) drawApart(at, atStart, atEnd);
    if (!atEnd) drawingApart = false;
    // What a comment, script or style holds draws nothing, however long: its blocks need no joining.
    else if (!drawingApart && !atEnd.element && hidesLines(atEnd)) drawingApart = true;
    else if (!drawingApart) {
      runStart = at;
      runOpens = [];
    }
  }
  return {
    starts,
    texts: joined,
    runs,
    apart,
    openFrom: runStart >= 0 ? from + runStart : null,
    openAfter: drawingApart ? scanner.openHtml : null,
  };
}

/** What is known of a block's start: inside a joined run (drawn from its first block), or what is open there. */
export type BlockStart = { runStart: number } | { open: OpenHtml | null };

/**
 * What the scans of one text found about its HTML runs: the blocks they went through, the run each
 * later block of a joined run belongs to, and what is open at the start of each block drawn apart.
 * A window starts only where a scan found what is open.
 */
export class HtmlRunMap {
  private readonly runStarts = new Map<number, number>();
  /** The blocks scanned, as first and last block, in order and apart. */
  private scanned: BlockRun[] = [];
  /** Blocks drawn apart, in order and apart. */
  private opens: ApartBlocks[] = [];
  /** Blocks after which a scan stopped inside a comment, script or style, which no scan has read. */
  private hiddenAfterScans = new Set<number>();

  /**
   * Blocks `first` to `last` were scanned from a known start, finding `runs` and the blocks drawn
   * `apart`; `openAfter` is what is open at the block after them.
   */
  record(first: number, last: number, runs: readonly BlockRun[], apart: readonly ApartBlocks[] = [], openAfter: OpenHtml | null = null): void {
    for (const [runFirst, runLast] of runs) for (let block = runFirst + 1; block <= runLast; block++) this.runStarts.set(block, runFirst);
    const end = openAfter ? last + 1 : last;
    const found = openAfter ? [...apart, { first: end, last: end, open: openAfter }] : apart;
    // What an earlier scan found outside these blocks stays.
    const outside = this.opens.flatMap((span) => [
      ...(span.first < first ? [{ ...span, last: Math.min(span.last, first - 1) }] : []),
      ...(span.last > end ? [{ ...span, first: Math.max(span.first, end + 1) }] : []),
    ]);
    this.opens = [...outside, ...found].sort((x, y) => x.first - y.first);
    for (const block of this.hiddenAfterScans) if (block >= first && block <= end) this.hiddenAfterScans.delete(block);
    if (openAfter && hidesLines(openAfter)) this.hiddenAfterScans.add(end);
    const kept = this.scanned.filter(([a, b]) => b < first - 1 || a > end + 1);
    const touching = this.scanned.filter((span) => !kept.includes(span));
    const merged: BlockRun = [Math.min(first, ...touching.map(([a]) => a)), Math.max(end, ...touching.map(([, b]) => b))];
    this.scanned = [...kept, merged].sort((x, y) => x[0] - y[0]);
  }

  /**
   * Blocks presumed to draw nothing, each stretch as its first block and the first block a scan read
   * after it (null: none before the text's end): from where a scan stopped inside a comment, script
   * or style, which hides all up to its end, however far that lies.
   */
  hiddenAhead(): [number, number | null][] {
    return [...this.hiddenAfterScans].map((from) => [from, this.scanned.find(([a]) => a > from)?.[0] ?? null]);
  }

  /** What is known of the block's start; undefined where no scan reached. */
  startOf(block: number): BlockStart | undefined {
    const runStart = this.runStarts.get(block);
    if (runStart !== undefined) return { runStart };
    if (!this.scanned.some(([a, b]) => a <= block && block <= b)) return undefined;
    return { open: this.opens.find((span) => span.first <= block && block <= span.last)?.open ?? null };
  }

  /** What is open at the block's start, where a window may start; undefined where it may not, or where no scan reached. */
  openAt(block: number): OpenHtml | null | undefined {
    const start = this.startOf(block);
    return start && "open" in start ? start.open : undefined;
  }

  /** The first block of the run holding `block`, the block itself outside a joined run; undefined where no scan reached. */
  runStartOf(block: number): number | undefined {
    const start = this.startOf(block);
    return start && "runStart" in start ? start.runStart : start && block;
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
