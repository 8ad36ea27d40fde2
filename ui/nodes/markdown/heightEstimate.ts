// A block's height guessed from counts alone, so that lists of many thousands of blocks can be
// sized without drawing them.

export interface TextLayout {
  /** Pixels available for text inside the scrolling area. */
  contentWidth: number;
  /** Pixels of the body text. */
  fontSize: number;
}

interface BlockStyle {
  /** Pixels of the text, or "node" for the layout's font size. */
  size: number | "node";
  line: number;
  fixed: number;
  indent: number;
  extraPerLine?: number;
}

const PARAGRAPH: BlockStyle = { size: "node", line: 1.6, fixed: 4, indent: 0 };
const LIST: BlockStyle = { size: "node", line: 1.6, fixed: 4, indent: 16 };
const heading = (size: number): BlockStyle => ({ size, line: 1.3, fixed: 8, indent: 0 });

const BLOCK_STYLES: Readonly<Record<string, BlockStyle>> = {
  p: PARAGRAPH,
  h1: heading(14),
  h2: heading(13),
  h3: heading(12),
  h4: heading(11),
  h5: heading(11),
  h6: heading(11),
  ul: LIST,
  ol: LIST,
  blockquote: { size: "node", line: 1.6, fixed: 12, indent: 10 },
  pre: { size: 10, line: 1.6, fixed: 20, indent: 16 },
  hr: { size: 1, line: 1, fixed: 13, indent: 0 },
  table: { size: 10, line: 1.6, fixed: 0, indent: 0, extraPerLine: 6 },
};

const NO_ITEMS: readonly number[] = [];

/** Added to a block that does not wrap and whose longest line is wider than the text area. */
const SCROLL_BAR_ALLOWANCE = 10;

export interface BlockShape {
  tag: string;
  emWidth: number;
  breaks: number;
  minLines: number;
  itemWidths: readonly number[] | null;
}

export interface EstimateFlags {
  /** The block's text goes on in the next block, which carries its fixed pixels. */
  continued?: boolean;
  /** A pre block carrying on one cut before it: it wraps like text. */
  preContinuation?: boolean;
}

/** What a block's estimate takes from its tag and the layout, the same for every block of the tag. */
export interface EstimateFigures {
  tag: string;
  size: number;
  usable: number;
  charsPerLine: number;
  fixed: number;
  /** Pixels per line. */
  lineHeight: number;
}

export function estimateFigures(tag: string, layout: TextLayout): EstimateFigures {
  const style = BLOCK_STYLES[tag] ?? PARAGRAPH;
  const size = style.size === "node" ? layout.fontSize : style.size;
  const usable = Math.max(40, layout.contentWidth - style.indent);
  const lineBox = tag === "pre" ? layout.fontSize : size;
  return {
    tag,
    size,
    usable,
    charsPerLine: Math.max(1, Math.floor(usable / size)),
    fixed: style.fixed,
    lineHeight: lineBox * style.line + (style.extraPerLine ?? 0),
  };
}

/**
 * A block's estimate from its tag's figures and its counts: `blockHeightEstimate` without a shape,
 * for the many blocks of a long text's list, which it sizes in one pass.
 */
export function heightOfCounts(
  figures: EstimateFigures,
  emWidth: number,
  breaks: number,
  minLines: number,
  itemWidths: readonly number[] | null,
  continued: boolean,
  preContinuation: boolean,
): number {
  const unwrapped = figures.tag === "pre" && !preContinuation;
  let lines = 0;
  if (emWidth > 0) {
    if (unwrapped) {
      lines = Math.max(breaks + 1, minLines);
    } else {
      let itemLines = 0;
      const items = itemWidths ?? NO_ITEMS;
      for (let i = 0; i < items.length; i++) itemLines += Math.max(1, Math.ceil(items[i]! / figures.charsPerLine));
      lines = Math.max(itemLines, Math.ceil(emWidth / figures.charsPerLine), breaks + 1, minLines);
    }
  }

  let allowance = 0;
  if (unwrapped && lines > 0) {
    const widest = itemWidths && itemWidths.length > 0 ? largest(itemWidths) : emWidth / Math.max(1, lines);
    if (widest > figures.usable / figures.size) allowance = SCROLL_BAR_ALLOWANCE;
  }

  const fixed = continued ? 0 : figures.fixed;
  return Math.ceil(fixed + lines * figures.lineHeight + allowance);
}

export function blockHeightEstimate(block: BlockShape, layout: TextLayout, flags: EstimateFlags = {}): number {
  return heightOfCounts(estimateFigures(block.tag, layout), block.emWidth, block.breaks, block.minLines, block.itemWidths, !!flags.continued, !!flags.preContinuation);
}

/** The largest value; a loop, since a spread of a long list would overflow the stack. */
function largest(values: readonly number[]): number {
  let most = -Infinity;
  for (const value of values) if (value > most) most = value;
  return most;
}
