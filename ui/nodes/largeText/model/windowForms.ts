// How a window's text is cut into its blocks in each form of the index, with the HTML runs among
// them joined: by the blocks' own offsets in the block form, by lines in a summary's equal slices.

import { blockField, BlockField, type BlockIndex } from "./blockIndex";
import type { OpenHtml } from "../../markdown";
import { joinHtmlRuns, type JoinedTexts } from "./htmlRuns";
import type { TextEncoding } from "./textEncoding";
import { splitSummaryText, textStarts, type WindowPlan } from "./windowPlan";
import { blockFormTexts, type BlockTexts, type CutEnds } from "./windowText";

/** A text holding consecutive blocks: their texts, where each starts in the text's units, and where the text starts. */
export interface TextBlocks {
  text: string;
  base: number;
  blocks: BlockTexts;
}

/** A read of a window with the text before it. */
export interface ReadLead {
  /** The blocks from `from` up to `to`, each with its own text. */
  blocks(from: number, to: number): TextBlocks;
  /** The window's blocks, runs joined; `plan` lies within the read; `open` is what is open at its first block. */
  window(plan: WindowPlan, open: OpenHtml | null): JoinedTexts;
}

export interface WindowForm {
  /** The blocks of the text read for `plan`, runs joined; `open` is what is open at its first block. */
  join(plan: WindowPlan, text: string, open: OpenHtml | null): JoinedTexts;
  /** Cuts the text read for `lead`. */
  lead(lead: WindowPlan, text: string): ReadLead;
}

const NO_CUT_ENDS: CutEnds = { get: () => undefined, set: () => undefined };

const joinBlocks = (from: number, { text, base, blocks }: TextBlocks, open: OpenHtml | null) => joinHtmlRuns(text, base, from, blocks, open);

/** Block-form windows; cut paragraphs end at a full visual line as `ends` and `lineEms` say. */
export function blockWindowForm(index: BlockIndex, ends: CutEnds, lineEms: number): WindowForm {
  const cuStart = (block: number) => blockField(index, block, BlockField.CuStart);
  const cuEnd = (block: number) => cuStart(block) + blockField(index, block, BlockField.CuLen);
  const join = (plan: WindowPlan, text: string, open: OpenHtml | null) =>
    joinHtmlRuns(text, cuStart(plan.from), plan.from, blockFormTexts(index, plan, text, ends, lineEms), open);
  return {
    join,
    lead(lead, text) {
      const part = (from: number, to: number) => text.slice(cuStart(from) - cuStart(lead.from), cuEnd(to - 1) - cuStart(lead.from));
      return {
        blocks(from, to) {
          const own = from < to ? part(from, to) : "";
          return {
            text: own,
            base: cuStart(from),
            // Cut only when asked: a text without markup is never scanned.
            get blocks() {
              return blockFormTexts(index, { ...lead, from, to }, own, NO_CUT_ENDS, 0);
            },
          };
        },
        // All that was read from the window's first block on: past its last block lies where its cut may move.
        window: (plan, open) => join(plan, text.slice(cuStart(plan.from) - cuStart(lead.from)), open),
      };
    },
  };
}

/** Summary windows: each slice's lines, as the file's encoding places them. */
export function summaryWindowForm(index: BlockIndex, encoding: TextEncoding | null): WindowForm {
  const ofSlices = (texts: string[]): TextBlocks => ({ text: texts.join(""), base: 0, blocks: { starts: textStarts(texts), texts } });
  return {
    join: (plan, text, open) => joinBlocks(plan.from, ofSlices(splitSummaryText(index, plan, text, encoding)), open),
    lead(lead, text) {
      const slices = splitSummaryText(index, lead, text, encoding);
      const blocks = (from: number, to: number) => ofSlices(slices.slice(from - lead.from, to - lead.from));
      return { blocks, window: (plan, open) => joinBlocks(plan.from, blocks(plan.from, plan.to), open) };
    },
  };
}
