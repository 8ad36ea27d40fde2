// The top-level blocks of a Markdown text found from its lines alone, so that a long text can be
// rendered a few blocks at a time. A cut is made only where the renderer surely starts a new
// top-level block: after blank lines that no fence, raw HTML block, open HTML element, list or
// indented code goes on past, and around headings, thematic breaks and fences. Where the lines leave that open, blocks
// are merged: a merged slice still renders as it would within the whole text.

import { Lexer } from "marked";
import { atStart } from "./atStart";
import { HTML_INTERRUPTING, HTML_RUN_MAX_CU, openedElement, rawHtmlOpening, startsHtmlBlock, stillOpen, type OpenElement, type RawHtmlOpening } from "./htmlBlocks";
import { BULLET, FENCE, HEADING, INDENTED_CODE, QUOTE, QUOTE_MARKERS, TABLE_DELIMITER, THEMATIC_BREAK, isBlank, startsPlain } from "./lineRules";

/** A block's place in the source: from the start of its first line to the end of its last (line feed excluded). */
export interface SourceSpan {
  start: number;
  end: number;
  /** Rendered before the block: what is open at its start, where a long HTML block was cut. */
  leadIn?: string;
  /** The block lies inside a comment, script or style, and draws nothing. */
  hidden?: boolean;
  /** The collapsing element that the block opens and a cut leaves open, to be shown open. */
  shownOpen?: OpenElement;
}

const FENCE_CLOSING = atStart(/^ {0,3}(`{3,}|~{3,})[ \t]*$/);
const DASH_UNDERLINE = atStart(/^ {0,3}-+[ \t]*$/);
/** A list item that may start while a paragraph is open: a bullet or "1." with text after it. */
const INTERRUPTING_BULLET = atStart(/^ {0,3}(?:[*+-]|0{0,8}1[.)])[ \t]+[^ \t]/);
/** List item and quote markers opening nested blocks at the start of a line, as in "- > # heading". */
const NESTED_MARKERS = atStart(/^(?: {0,3}(?:(?:[*+-]|\d{1,9}[.)])[ \t]+|>[ \t]?))+/);
/** A list item that ends the rows of a table. */
const TABLE_BULLET = atStart(/^ {0,3}(?:[*+-]|0{0,8}1[.)])[ \t]/);
const DEFINITION = atStart(Lexer.rules.block.gfm.def);
const DEFINITION_TITLE = atStart(/^[ \t]*["'(]/);
const WHOLE_TITLE = atStart(/^[ \t]*(?:"[^"]*"|'[^']*'|\([^)]*\))[ \t]*$/);

/** Columns of leading white space, tabs running to the next multiple of four from `column`. */
function leadingColumns(line: string, column = 0): number {
  let at = column;
  for (let i = 0; i < line.length; i++) {
    const code = line.charCodeAt(i);
    if (code === 32) at++;
    else if (code === 9) at += 4 - (at % 4);
    else break;
  }
  return at - column;
}

type Block = "none" | "paragraph" | "definition" | "table" | "quote" | "list" | "code" | "html" | "fence" | "raw";

/** Where the lines stand: the top-level block they are in, and what may hold later lines. */
interface ScanState {
  block: Block;
  /** The opening fence, or the end marker of a raw HTML block, while one is open. */
  closing: ((line: string) => boolean) | null;
  /** The raw HTML block open, while the lines are in one. */
  raw: RawHtmlOpening | null;
  /** Content column of the current top-level list item. */
  itemColumn: number;
  /** The current list's marker kind ("-", "*", "+", "." or ")"): another kind starts a new list. */
  listKind: string;
  /** The last line was a list marker with nothing after it: a blank line then ends the item. */
  bareMarker: boolean;
  /** The current list item started with a bare marker: it takes no lazy lines. */
  emptyItem: boolean;
  /**
   * Whether an unmarked line may go on lazily with the paragraph of the current list item or
   * quote: not after a fence, heading, break, HTML or code line.
   */
  lazyOk: boolean;
  /** A fence open inside the current quote, closed by a line like this test accepts. */
  quoteFence: ((content: string) => boolean) | null;
  previousLine: string;
  afterBlank: boolean;
  /** The last non-blank line was indented as code, which an indented line after blanks may go on. */
  lastIndented: boolean;
  /**
   * A line could be read two ways that disagree about later lines: no cut until both surely meet
   * again at a blank line and an unindented line; never, once a fence or raw HTML line came up.
   */
  unsure: "untilResync" | "forever" | null;
  /** An element an HTML block opened, which holds every block up to the line with its end tag. */
  openElement: OpenElement | null;
}

/** What a line means for cuts: a new block starts with it, or with the next line. */
interface LineVerdict {
  cutBefore: boolean;
  cutAfter: boolean;
}

const KEEP: LineVerdict = { cutBefore: false, cutAfter: false };
const ALONE: LineVerdict = { cutBefore: true, cutAfter: true };
const CUT_BEFORE: LineVerdict = { cutBefore: true, cutAfter: false };

/** The marker kind of a list item line, or null. */
function listKindOf(line: string): string | null {
  if (THEMATIC_BREAK.test(line)) return null;
  const bullet = BULLET.exec(line);
  return bullet ? bullet[1]!.slice(-1) : null;
}

/** Starts a list item on the line when it is one; false otherwise. */
function startsList(state: ScanState, line: string): boolean {
  const kind = listKindOf(line);
  if (kind === null) return false;
  const marker = BULLET.exec(line)![1]!;
  state.listKind = kind;
  const rest = line.slice(marker.length);
  const spaces = leadingColumns(rest, marker.length);
  state.bareMarker = isBlank(rest);
  state.emptyItem = state.bareMarker;
  state.itemColumn = marker.length + (state.bareMarker ? 1 : spaces > 4 ? 1 : spaces);
  state.lazyOk = continuesLazily(rest.trimStart());
  state.block = "list";
  return true;
}

/** A test for the line that closes a fence opened with `opening`: the same character, at least as many. */
function fenceClosing(opening: string): (line: string) => boolean {
  return (line) => {
    const closing = FENCE_CLOSING.exec(line);
    return !!closing && closing[1]![0] === opening[0] && closing[1]!.length >= opening.length;
  };
}

/** A line where a new top-level block starts. */
function startBlock(state: ScanState, line: string): LineVerdict {
  state.closing = null;
  if (startsPlain(line)) {
    state.block = "paragraph";
    return CUT_BEFORE;
  }
  if (INDENTED_CODE.test(line)) {
    state.block = "code";
    return CUT_BEFORE;
  }
  const fence = FENCE.exec(line);
  if (fence) {
    state.block = "fence";
    state.closing = fenceClosing(fence[1]!);
    return CUT_BEFORE;
  }
  if (HEADING.test(line) || THEMATIC_BREAK.test(line)) {
    state.block = "none";
    return ALONE;
  }
  if (QUOTE.test(line)) {
    state.block = "quote";
    state.quoteFence = null;
    quoteContent(state, line);
  } else if (!startsList(state, line) && !opensRawHtml(state, line)) {
    state.block = startsHtmlBlock(line) ? "html" : DEFINITION.test(line) ? "definition" : "paragraph";
  }
  return CUT_BEFORE;
}

function openRaw(state: ScanState, raw: RawHtmlOpening): void {
  state.block = "raw";
  state.raw = raw;
  state.closing = (later) => raw.end.test(later);
}

function opensRawHtml(state: ScanState, line: string): boolean {
  const raw = rawHtmlOpening(line);
  if (!raw) return false;
  if (raw.endsAtOnce || raw.end.test(raw.rest)) {
    state.block = "none";
  } else {
    openRaw(state, raw);
  }
  return true;
}

/** Lines that end an open paragraph (also one a quote goes on lazily) and start a block. */
function interruptsParagraph(line: string): boolean {
  if (startsPlain(line)) return false;
  return FENCE.test(line) || HEADING.test(line) || THEMATIC_BREAK.test(line) || QUOTE.test(line) || HTML_INTERRUPTING.test(line);
}

/** Whether a paragraph goes on after this content line of a container (its own markers removed). */
function continuesLazily(content: string): boolean {
  if (startsPlain(content)) return true;
  const block = content.replace(NESTED_MARKERS, "");
  return !isBlank(block) && !INDENTED_CODE.test(block) && !interruptsParagraph(block);
}

/** Follows what a quote line holds: whether a fence is open in it, and whether a lazy line may follow. */
function quoteContent(state: ScanState, line: string): void {
  const content = line.replace(QUOTE_MARKERS, "");
  if (state.quoteFence) {
    if (state.quoteFence(content)) state.quoteFence = null;
    state.lazyOk = false;
    return;
  }
  const fence = FENCE.exec(content);
  state.quoteFence = fence ? fenceClosing(fence[1]!) : null;
  state.lazyOk = continuesLazily(content);
}

/** A line that is not a list's content, not a new item and not a block: lazy text, or else a block. */
function lazyLine(state: ScanState, line: string): LineVerdict {
  if (!state.lazyOk) return startBlock(state, line);
  // Lazy text goes on with the paragraph; a lone tag may, or may start an HTML block holding
  // every line up to a blank one when the paragraph had ended in ways the lines do not show.
  if (!startsPlain(line) && startsHtmlBlock(line)) state.unsure = "untilResync";
  return KEEP;
}

/** A line of the current list item's own content. */
function itemContent(state: ScanState, line: string): LineVerdict {
  // Indented as code within the item, it may still be a paragraph's text.
  const relative = leadingColumns(line) - state.itemColumn;
  state.lazyOk = relative < 4 && continuesLazily(line.trimStart());
  if (relative >= 4) state.unsure ??= "untilResync";
  state.emptyItem = false;
  return KEEP;
}

/** A non-blank line of a top-level list, not after a blank line. */
function listLine(state: ScanState, line: string): LineVerdict {
  if (leadingColumns(line) >= state.itemColumn) return itemContent(state, line);
  if (interruptsParagraph(line)) return startBlock(state, line);
  const kind = listKindOf(line);
  if (kind !== null) {
    // Another item of the list, or the first of a new list.
    const sameList = kind === state.listKind;
    startsList(state, line);
    return sameList ? KEEP : CUT_BEFORE;
  }
  if (state.emptyItem) return startBlock(state, line); // an empty item takes no lazy text
  return lazyLine(state, line);
}

/** A non-blank line of a top-level block quote. */
function quoteLine(state: ScanState, line: string): LineVerdict {
  if (QUOTE.test(line)) {
    quoteContent(state, line);
    return KEEP;
  }
  if (interruptsParagraph(line) || BULLET.test(line)) return startBlock(state, line);
  return lazyLine(state, line);
}

/** Cells of a table row: the pipes between them, not counting one at either end. */
function cellCount(row: string): number {
  const inner = row.trim().replace(/^\|/, "").replace(/(?<!\\)\|$/, "");
  return (inner.match(/(?<!\\)\|/g)?.length ?? 0) + 1;
}

function paragraphLine(state: ScanState, line: string): LineVerdict {
  if (startsPlain(line)) return KEEP;
  if (/[:|]/.test(line) && TABLE_DELIMITER.test(line) && cellCount(line) === cellCount(state.previousLine)) {
    state.block = "table"; // the line before is the table's head
    return KEEP;
  }
  if (DASH_UNDERLINE.test(line)) {
    state.block = "none"; // the underline of a heading
    return KEEP;
  }
  if (interruptsParagraph(line) || INTERRUPTING_BULLET.test(line)) return startBlock(state, line);
  return KEEP;
}

/** After a reference definition: its title on the next line, or a new block. */
function definitionLine(state: ScanState, line: string): LineVerdict {
  if (INDENTED_CODE.test(line)) {
    // Code cannot follow a definition directly: the line is a paragraph's, which only renders so
    // together with the definition.
    state.block = "paragraph";
    return KEEP;
  }
  if (!DEFINITION_TITLE.test(line)) return startBlock(state, line);
  // After a whole title the definition still stands before the next line.
  if (!WHOLE_TITLE.test(line)) state.block = "paragraph";
  return KEEP;
}

function tableLine(state: ScanState, line: string): LineVerdict {
  if (startsPlain(line)) return KEEP;
  if (interruptsParagraph(line) || INDENTED_CODE.test(line) || TABLE_BULLET.test(line)) return startBlock(state, line);
  return KEEP;
}

const keep = (): LineVerdict => KEEP;

/** How a line that is not blank goes with the block before it. Fences and raw HTML are followed apart. */
const LINE_IN_BLOCK: Readonly<Record<Block, (state: ScanState, line: string) => LineVerdict>> = {
  none: startBlock,
  list: listLine,
  quote: quoteLine,
  paragraph: paragraphLine,
  table: tableLine,
  definition: definitionLine,
  code: (state, line) => (INDENTED_CODE.test(line) ? KEEP : startBlock(state, line)),
  html: keep, // an HTML block holds every line up to a blank one
  fence: keep,
  raw: keep,
};

function lineInBlock(state: ScanState, line: string): LineVerdict {
  return LINE_IN_BLOCK[state.block](state, line);
}

/**
 * The first line after blank lines. Answers whether a cut may go before it: not where it goes on
 * with the list or the indented code before the blanks.
 */
function lineAfterBlank(state: ScanState, line: string): LineVerdict {
  const indent = leadingColumns(line);
  if (state.block === "list" && indent >= state.itemColumn) return itemContent(state, line);
  if (state.block === "list" && listKindOf(line) === state.listKind && startsList(state, line)) return KEEP;
  if (state.block === "code" && INDENTED_CODE.test(line)) return KEEP;
  // An indented line after an indented one may go on with a code block the scan did not see.
  const mayGoOn = INDENTED_CODE.test(line) && state.lastIndented;
  state.block = "none";
  const verdict = startBlock(state, line);
  return mayGoOn ? { ...verdict, cutBefore: false } : verdict;
}

/**
 * The HTML open where a line starts: an element an HTML block opened, and a raw block inside it.
 * Scanning may go on from it in another text, read from that line on.
 */
export interface OpenHtml {
  readonly element: Readonly<OpenElement> | null;
  readonly raw: RawHtmlOpening | null;
}

/** Opens again what `open` holds, before a line of it rendered apart. */
export function leadInOf(open: OpenHtml): string {
  return (open.element?.leadIn ?? "") + (open.raw?.leadIn ?? "");
}

/** What `open` holds from a line on is hidden from the page up to the raw block's end marker. */
export const hidesLines = (open: OpenHtml): boolean => open.raw?.hides === true;

/**
 * Finds a text's top-level blocks from the start on, as far as asked each time, so that the blocks
 * at the top of a long text are known without reading it all.
 */
export class BlockScanner {
  private readonly state: ScanState = {
    block: "none", closing: null, raw: null, itemColumn: 0, listKind: "", bareMarker: false, emptyItem: false, lazyOk: false,
    quoteFence: null, previousLine: "", afterBlank: false, lastIndented: false, unsure: null, openElement: null,
  };
  private start = -1;
  private end = -1;
  private cutPending = false;
  /** What the block being read gets besides its place, where a long HTML block was cut. */
  private extras: Pick<SourceSpan, "leadIn" | "hidden" | "shownOpen"> = {};
  /** Where the block that opened the element now open starts. */
  private elementSpan = -1;
  private lastOpen: OpenHtml | null = null;
  /** With `cutLongHtml`, an HTML block longer than its bound is cut at a line where it may be opened again. */
  private readonly cutLongHtml: boolean;
  /** Where the next line starts. */
  private from = 0;
  /**
   * The next line feed and carriage return at or after the line being scanned, -1 when none is
   * left: kept, as a text whose lines end in one of them may hold none of the other.
   */
  private nextFeed = -2;
  private nextReturn = -2;

  /**
   * `open` is the HTML open at the text's start, where another scan stopped (the blocks around it
   * left aside). `cutLongHtml`: an HTML block past `HTML_RUN_MAX_CU` is cut into blocks that open it
   * again (`SourceSpan.leadIn`).
   */
  constructor(
    private readonly text: string,
    open?: OpenHtml,
    { cutLongHtml = false } = {},
  ) {
    if (open?.element) this.state.openElement = { ...open.element };
    if (open?.raw) openRaw(this.state, open.raw);
    this.cutLongHtml = cutLongHtml;
  }

  /** The block read so far is an HTML block past its bound, to be cut before the line at `from`. */
  private pastBound(from: number): boolean {
    return this.cutLongHtml && this.start >= 0 && from - this.start > HTML_RUN_MAX_CU;
  }

  /** Ends the block before the line at `from`; the next one opens again what `open` holds. */
  private cutInside(spans: SourceSpan[], from: number, open: OpenHtml, hidden = false): void {
    const element = this.state.openElement;
    const shownOpen = element?.collapses && this.elementSpan === this.start ? { shownOpen: element } : {};
    spans.push({ start: this.start, end: this.end, ...this.extras, ...shownOpen });
    this.start = from;
    this.extras = hidden ? { hidden } : { leadIn: leadInOf(open) };
  }

  /**
   * Cuts inside a raw block before its line at `from`. A comment, script or style outside any
   * element is cut after its opening line and before its closing one, so that what lies between,
   * which draws nothing, is never rendered; any other past its bound.
   */
  private cutInRaw(spans: SourceSpan[], from: number, line: string): void {
    const open = this.openHtml!;
    if (!this.cutLongHtml || this.start < 0) return;
    if (!hidesLines(open) || this.state.openElement) {
      if (this.pastBound(from)) this.cutInside(spans, from, open);
      return;
    }
    const closes = this.state.closing!(line);
    if (!this.extras.hidden || closes || this.pastBound(from)) this.cutInside(spans, from, open, !closes);
  }

  private cutBetween(spans: SourceSpan[], from: number): void {
    spans.push({ start: this.start, end: this.end, ...this.extras });
    this.start = from;
    this.extras = {};
  }

  /** The HTML open where the next line starts, or null when none is. */
  get openHtml(): OpenHtml | null {
    const { openElement, raw, block } = this.state;
    const rawOpen = block === "raw" ? raw : null;
    if (!openElement && !rawOpen) return null;
    // Asked at every block of a long run: the same answer while nothing changed.
    const last = this.lastOpen;
    if (last && last.raw === rawOpen && last.element?.opening === openElement?.opening && last.element?.depth === openElement?.depth) return last;
    return (this.lastOpen = { element: openElement && { ...openElement }, raw: rawOpen });
  }

  /** Where the line from `from` ends: at its line feed, or at a carriage return alone (old Mac line ends), as the lexer reads one. */
  private lineEndFrom(from: number): number {
    if (this.nextFeed !== -1 && this.nextFeed < from) this.nextFeed = this.text.indexOf("\n", from);
    if (this.nextReturn !== -1 && this.nextReturn < from) this.nextReturn = this.text.indexOf("\r", from);
    const feed = this.nextFeed;
    const cr = this.nextReturn;
    return cr >= 0 && (feed < 0 || cr < feed - 1) ? cr : feed;
  }

  get done(): boolean {
    return this.from > this.text.length;
  }

  /** Where the lines not scanned yet start, and the last open block with them. */
  get scannedTo(): number {
    return this.start >= 0 ? this.start : Math.min(this.from, this.text.length);
  }

  /** An HTML block runs on past the lines scanned: a raw one before its end marker, or an element before its end tag. */
  get inHtml(): boolean {
    return (this.state.closing !== null && this.state.block === "raw") || this.state.openElement !== null;
  }

  /** Where the next line to scan starts: past `scannedTo` while a block is open. */
  get readTo(): number {
    return Math.min(this.from, this.text.length);
  }

  /** Scans lines until one starts at `until` or later (or the text ends); answers the blocks completed. */
  scan(until: number): SourceSpan[] {
    const spans: SourceSpan[] = [];
    const { text, state } = this;
    while (this.from <= text.length && this.from < until) {
      const from = this.from;
      const feed = this.lineEndFrom(from);
      const lineEnd = feed < 0 ? text.length : feed;
      const line = text.slice(from, text.charCodeAt(lineEnd - 1) === 13 ? lineEnd - 1 : lineEnd);
      this.from = lineEnd + 1;

      if (state.closing) {
        // Inside a fence or raw HTML block every line is its content, up to the closing one.
        if (state.block === "raw") this.cutInRaw(spans, from, line);
        this.end = lineEnd;
        if (state.closing(line)) {
          state.closing = null;
          state.block = "none";
          state.lastIndented = false;
          this.cutPending = state.unsure === null;
        }
        continue;
      }

      if (isBlank(line)) {
        if (state.block === "list") {
          if (state.bareMarker) state.itemColumn = Infinity; // an item starts with at most one blank line
        } else if (state.block !== "code") {
          state.block = "none";
        }
        state.bareMarker = false;
        state.afterBlank = true;
        continue;
      }

      if (this.start < 0) this.start = from;
      state.bareMarker = false;
      if (state.unsure === "untilResync" && state.afterBlank && leadingColumns(line) === 0 && !BULLET.test(line)) {
        // Whichever way the doubtful line was read, nothing open before the blank lines reaches here.
        state.unsure = null;
        state.block = "none";
      }
      if (state.unsure === "untilResync" && (FENCE.test(line) || rawHtmlOpening(line))) state.unsure = "forever";

      const element = state.openElement;
      const verdict = state.afterBlank ? lineAfterBlank(state, line) : lineInBlock(state, line);
      const mayCut = state.unsure === null && state.openElement === null;
      if (mayCut && (this.cutPending || verdict.cutBefore) && from > this.start) {
        this.cutBetween(spans, from);
      } else if (element && state.unsure === null && verdict.cutBefore && this.pastBound(from)) {
        this.cutInside(spans, from, { element, raw: null });
      }
      if (state.block === "html" && state.openElement === null) {
        state.openElement = openedElement(line);
        this.elementSpan = this.start;
      }
      if (state.openElement && !stillOpen(state.openElement, line)) state.openElement = null;
      this.cutPending = mayCut && state.openElement === null && verdict.cutAfter;
      this.end = lineEnd;
      state.afterBlank = false;
      state.lastIndented = INDENTED_CODE.test(line);
      state.previousLine = line;
    }
    if (this.done && this.start >= 0) {
      this.cutBetween(spans, -1);
    }
    return spans;
  }
}

/** Splits the text into its top-level blocks (blank lines between them left out). */
export function splitSourceBlocks(text: string): SourceSpan[] {
  return new BlockScanner(text).scan(Infinity);
}
