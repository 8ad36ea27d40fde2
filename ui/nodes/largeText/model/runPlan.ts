// Where a window of a stored text starts so that it never starts inside an HTML run: a window
// started there would draw the run's later blocks one by one, showing what the run hides.

import { blockContinues, type BlockIndex } from "./blockIndex";
import { joinHtmlRuns, type ApartBlocks, type BlockRun, type HtmlRunMap } from "./htmlRuns";
import { blockByteEnd, blockByteStart, firstBlockFrom, MAX_WINDOW_BYTES, planFrom, planWindow, type WindowPlan } from "./windowPlan";
import type { ReadLead, TextBlocks } from "./windowForms";

/**
 * Where to scan from to learn whether an HTML run is open at `first`: the last block before it a
 * scan found outside runs, else as far back as a window from there still reaches the plan's end in
 * one read (past the later pieces of a cut block, which start inside a line).
 */
export function leadScanStart(index: BlockIndex, runs: HtmlRunMap, plan: WindowPlan, first: number): number {
  const floor = firstBlockFrom(index, blockByteEnd(index, plan.to - 1) - MAX_WINDOW_BYTES, first);
  let start = runs.startBefore(first, floor);
  if (start !== undefined) return start;
  start = floor;
  while (start < first && blockContinues(index, start - 1)) start++;
  return start;
}

/**
 * Records the HTML runs of the blocks from `start` up to `first`, and what is open at `first`. From
 * a start with nothing open, every HTML block opens with "<", and where only elements are open
 * (a stray tag, a details) only a tag closes them: the scan starts at the block holding the first
 * "<" (the index keeps a fence, a list or indented code that could hold it in one block with it),
 * the blocks before it drawn apart inside what is open, and a text without one is not scanned. A
 * comment, script or style may end without one, so a text inside one is scanned whole.
 */
export function scanLead(runs: HtmlRunMap, start: number, first: number, lead: TextBlocks): boolean {
  const open = runs.openAt(start) ?? null;
  const markup = open?.raw ? 0 : lead.text.indexOf("<");
  /** Blocks from `start` up to `to` passed over inside what is open. */
  const passedOver = (to: number): ApartBlocks[] => (open && to > start ? [{ first: start, last: to - 1, open }] : []);
  if (markup < 0) {
    if (open) runs.record(start, first - 1, [], passedOver(first), open);
    else runs.record(start, first, []);
    return false;
  }
  const { starts, texts } = lead.blocks;
  let from = 0;
  while (from + 1 < starts.length && starts[from + 1]! - lead.base <= markup) from++;
  const text = lead.text.slice(starts[from]! - lead.base);
  const scan = joinHtmlRuns(text, starts[from]!, start + from, { starts: starts.slice(from), texts: texts.slice(from) }, open);
  const apart = [...passedOver(start + from), ...scan.apart];
  if (scan.openAfter) runs.record(start, first - 1, scan.runs, apart, scan.openAfter);
  else runs.record(start, first, scan.openFrom === null ? scan.runs : [...scan.runs, [scan.openFrom, first]], apart);
  return true;
}

/** Blocks of the text before a window scanned in one step. */
const LEAD_STEP_BLOCKS = 2048;

/**
 * `scanLead` from `start` up to `first` a step at a time, `pause` letting the page draw its frames
 * after a step that scanned markup: the text before a jump may be megabytes of it. A step starts
 * where the one before left what is open, or at the first block of a run it left joining.
 */
export async function scanLeadInSteps(runs: HtmlRunMap, start: number, first: number, lead: ReadLead, pause: () => Promise<void>): Promise<void> {
  for (let at = start; ; ) {
    const to = Math.min(first, at + LEAD_STEP_BLOCKS);
    const scanned = scanLead(runs, at, to, lead.blocks(at, to));
    if (to === first) return;
    if (scanned) await pause();
    const next = runs.runStartOf(to)!;
    // A run joining past the whole step: the rest is scanned from where it started, in one go.
    if (next <= at) {
      scanLead(runs, at, first, lead.blocks(at, first));
      return;
    }
    at = next;
  }
}

/**
 * The window for the blocks in view, `plan` as planned for them: from the first block of the run
 * that `first` lies in, while that start still reaches `last` in one read, else with only the
 * blocks before `first` that lie outside runs.
 */
export function planOutsideRuns(index: BlockIndex, runs: HtmlRunMap, plan: WindowPlan, first: number, last: number): WindowPlan {
  const runStart = runs.runStartOf(first);
  if (runStart !== undefined && runStart < first && blockByteEnd(index, last) - blockByteStart(index, runStart) <= MAX_WINDOW_BYTES) {
    return planWindow(index, runStart, last, 0);
  }
  const margin = runs.cleanBlocksBefore(first, first - plan.from);
  return margin === first - plan.from ? plan : planFrom(index, plan, first - margin);
}
