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

export function blockHeightEstimate(block: BlockShape, layout: TextLayout, flags: EstimateFlags = {}): number {
  const style = BLOCK_STYLES[block.tag] ?? PARAGRAPH;
  const size = style.size === "node" ? layout.fontSize : style.size;
  const usable = Math.max(40, layout.contentWidth - style.indent);
  const charsPerLine = Math.max(1, Math.floor(usable / size));
  const unwrapped = block.tag === "pre" && !flags.preContinuation;

  let lines = 0;
  if (block.emWidth > 0) {
    if (unwrapped) {
      lines = Math.max(block.breaks + 1, block.minLines);
    } else {
      let itemLines = 0;
      // A loop: this runs for every block of a long text's list.
      for (const width of block.itemWidths ?? NO_ITEMS) itemLines += Math.max(1, Math.ceil(width / charsPerLine));
      lines = Math.max(itemLines, Math.ceil(block.emWidth / charsPerLine), block.breaks + 1, block.minLines);
    }
  }

  let allowance = 0;
  if (unwrapped && lines > 0) {
    const widest = block.itemWidths && block.itemWidths.length > 0 ? largest(block.itemWidths) : block.emWidth / Math.max(1, lines);
    if (widest > usable / size) allowance = SCROLL_BAR_ALLOWANCE;
  }

  const fixed = flags.continued ? 0 : style.fixed;
  const lineBox = block.tag === "pre" ? layout.fontSize : size;
  return Math.ceil(fixed + lines * (lineBox * style.line + (style.extraPerLine ?? 0)) + allowance);
}

/** The largest value; a loop, since a spread of a long list would overflow the stack. */
function largest(values: readonly number[]): number {
  let most = -Infinity;
  for (const value of values) if (value > most) most = value;
  return most;
}
