// A long text's blocks rendered only when they are about to be shown. The blocks are found from
// the source lines, from the top down as far as the view has come: the rest of the text stands as
// one last block, sized from its length, until it comes into view. Each block is rendered alone,
// with the reference-link definitions of the whole text, and its measured metrics then replace
// the ones guessed from its source. A block the page cannot render within its budget is rendered
// away from the page, shown meanwhile as plain text, or by a note when it holds markup (which may
// hide text); its HTML and metrics replace them when they come, and the owners of the blocks are
// told. A block with markup that cannot be rendered at all says so.

import { measureBlock, type BlockMetrics } from "./blockMetrics";
import { emptyBlocks, setBlock, type MarkdownBlocks } from "./blockList";
import { BlockScanner } from "./blockSplit";
import { shownOpen } from "./htmlBlocks";
import { countedBlockEmWidth } from "./charWidth";
import { lexOnPage, PAGE_LEX_BUDGET_MS, type LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS, noteFragment, plainFragment, renderSafely } from "./markdownHtml";
import { renderOffPage } from "./offPage";
import { serializeFragment } from "./sanitize";
import { sourceShape } from "./sourceEstimate";

/** In place of a block with markup while it is rendered away from the page, and when it cannot be. */
export const RENDERING_NOTE = "（正在渲染此段…）";
export const UNRENDERABLE_NOTE = "（此段过长或过于复杂，无法显示）";

/** Code units scanned before the first blocks are shown (a few screens), and each time the rest comes into view. */
const SCAN_STEP = 16 * 1024;

interface LazyState {
  text: string;
  scanner: BlockScanner;
  /** Source slices of the blocks found so far. */
  slices: string[];
  /** What each block renders: its slice, opening again what a long HTML block cut before it left open. */
  sources: string[];
  rendered: boolean[];
  links: LinkDefinitions;
}

const lazyStates = new WeakMap<MarkdownBlocks, LazyState>();

/**
 * A definition's label as the lexer reads it: escaped characters, no other bracket, and line feeds
 * but no blank line; at most 999 characters, as CommonMark bounds labels, so that a line opening
 * a bracket it never closes costs a bounded search.
 */
const LABEL = String.raw`\[(?:\\[\s\S]|[^\[\]\\\n]|\n(?![ \t]*\n)){1,999}\]:`;
/** A line that may define a reference link, at the top level or inside a quote or list item. */
const DEFINITION_LIKE = new RegExp(String.raw`^[ \t>]*(?:(?:[*+-]|\d{1,9}[.)])[ \t]+)?` + LABEL, "m");
/** The same after a blank line (or at the start): a definition cannot go on with a paragraph. */
const DEFINITIONS_AFTER_BLANK = new RegExp(`(?:^|\n[ \t]*\n)(${DEFINITION_LIKE.source.slice(1)})`, "g");

/**
 * Adds the text's definitions to `links` (the first of a label wins); true when it holds nothing
 * else. A text the page cannot lex within its budget adds none and holds more than definitions.
 */
function collectDefinitions(text: string, links: LinkDefinitions, deadline?: number): boolean {
  const tokens = lexOnPage(text, MARKDOWN_OPTIONS, undefined, deadline);
  if (!tokens) return false;
  for (const [label, link] of Object.entries(tokens.links)) if (!(label in links)) links[label] = link;
  return tokens.every((token) => token.type === "def" || token.type === "space");
}

/**
 * The definitions of the whole text, read from each line after a blank one that looks like one up
 * to the next blank line, so that blocks near the top resolve references defined further down.
 * All of them share the page's budget.
 */
function definitionsOf(text: string, outside?: LinkDefinitions): LinkDefinitions {
  const links: LinkDefinitions = Object.assign(Object.create(null), outside);
  const deadline = performance.now() + PAGE_LEX_BUDGET_MS;
  for (const match of text.matchAll(DEFINITIONS_AFTER_BLANK)) {
    const start = match.index + match[0].length - match[1]!.length;
    const blank = text.slice(start).search(/\n[ \t]*\n/);
    collectDefinitions(text.slice(start, blank < 0 ? text.length : start + blank), links, deadline);
  }
  return links;
}

/**
 * The definitions of a text that holds definitions alone (those a stored file's text gives, one
 * after another); bounded in length by the one that gives them, so lexed without a deadline.
 */
export function linkDefinitionsOf(definitions: string): LinkDefinitions {
  const links: LinkDefinitions = Object.create(null);
  collectDefinitions(definitions, links, Infinity);
  return links;
}

/** The shape of the text not scanned yet, standing as one block. */
function restShape(rest: string): BlockMetrics {
  const nonAscii = Math.max(0, new TextEncoder().encode(rest).length - rest.length) / 2;
  let breaks = 0;
  for (let at = rest.indexOf("\n"); at >= 0; at = rest.indexOf("\n", at + 1)) breaks++;
  return { emWidth: countedBlockEmWidth(rest.length - nonAscii, nonAscii), breaks, minLines: 0, itemWidths: null };
}

/** Scans the next stretch of the text: its blocks replace the block standing for the rest. */
function scanOn(blocks: MarkdownBlocks, state: LazyState): void {
  const offsets = blocks.srcOffsets!;
  const count = state.slices.length;
  for (const list of [blocks.parts, blocks.tags, blocks.emWidths, blocks.breaks, blocks.minLines, blocks.itemWidths, offsets]) list.length = count;
  // From where reading stopped: a block longer than a step is still open where it started.
  for (const span of state.scanner.scan(state.scanner.readTo + SCAN_STEP)) {
    const slice = state.text.slice(span.start, span.end);
    // A block of definitions alone renders to nothing, so it is left out.
    if (DEFINITION_LIKE.test(slice) && collectDefinitions(slice, state.links)) continue;
    const { tag, ...metrics } = sourceShape(slice);
    setBlock(blocks, state.slices.length, tag, metrics, "");
    state.slices.push(slice);
    state.sources.push(span.hidden ? "" : (span.leadIn ?? "") + (span.shownOpen ? shownOpen(slice, span.shownOpen) : slice));
    state.rendered.push(false);
    offsets.push(span.start);
  }
  if (!state.scanner.done) {
    const from = state.scanner.scannedTo;
    setBlock(blocks, state.slices.length, "p", restShape(state.text.slice(from)), "");
    offsets.push(from);
  }
}

export interface LazyText {
  blocks: MarkdownBlocks;
  /** Source slices of the blocks found so far (the block standing for the rest has none). */
  slices: readonly string[];
}

/**
 * The text's first blocks with metrics guessed from their source; none rendered yet. `links` are
 * the definitions of a longer text this one is a part of.
 */
export function lazyMarkdownBlocks(text: string, links?: LinkDefinitions): LazyText {
  const blocks = emptyBlocks();
  blocks.srcOffsets = [];
  const scanner = new BlockScanner(text, undefined, { cutLongHtml: true });
  const state: LazyState = { text, scanner, slices: [], sources: [], rendered: [], links: definitionsOf(text, links) };
  lazyStates.set(blocks, state);
  scanOn(blocks, state);
  return { blocks, slices: state.slices };
}

/** Metrics of a block that rendered to several elements (or none): their lines one after another. */
function joinedMetrics(all: readonly BlockMetrics[]): BlockMetrics {
  const joined: BlockMetrics = { emWidth: 0, breaks: Math.max(0, all.length - 1), minLines: 0, itemWidths: [] };
  for (const metrics of all) {
    joined.emWidth += metrics.emWidth;
    joined.breaks += metrics.breaks;
    joined.minLines += metrics.minLines;
    joined.itemWidths!.push(...(metrics.itemWidths ?? [metrics.emWidth]));
  }
  return joined;
}

function showBlock(blocks: MarkdownBlocks, index: number, fragment: DocumentFragment): void {
  const elements = [...fragment.children];
  const tag = elements[0]?.tagName.toLowerCase() ?? "p";
  const metrics = elements.length === 1 ? measureBlock(elements[0]!) : joinedMetrics(elements.map(measureBlock));
  setBlock(blocks, index, tag, metrics, serializeFragment(fragment));
}

type LateListener = (blocks: MarkdownBlocks, text: string) => void;
const lateListeners = new Set<LateListener>();

/** Tells `listener` of each block rendered away from the page once it is shown; returns the unsubscribe. */
export function onBlockRenderedLate(listener: LateListener): () => void {
  lateListeners.add(listener);
  return () => lateListeners.delete(listener);
}

function renderBlock(blocks: MarkdownBlocks, index: number, state: LazyState): void {
  const slice = state.slices[index]!;
  const source = state.sources[index]!;
  state.rendered[index] = true;
  const rendered = renderSafely(source, state.links);
  if (rendered) return showBlock(blocks, index, rendered.fragment);
  // Markup may hide text (a comment, a script, a collapsed details): shown as plain text, it would
  // show what the text hides.
  const markup = source.includes("<");
  showBlock(blocks, index, markup ? noteFragment(RENDERING_NOTE) : plainFragment(slice));
  void renderOffPage(source, state.links).then((rendered) => {
    // The blocks were scanned on (or the text dropped) meanwhile: the block is no longer this one.
    if (state.slices[index] !== slice || (!rendered && !markup)) return;
    const fragment = rendered ?? noteFragment(UNRENDERABLE_NOTE);
    showBlock(blocks, index, fragment);
    blocks.revision++;
    for (const listener of lateListeners) listener(blocks, state.text);
  });
}

/**
 * Renders the blocks from `from` up to `to` of a long text's blocks that are not rendered yet,
 * scanning on where the range reaches the rest of the text; true when anything changed. Blocks of
 * a text rendered whole are left as they are.
 */
export function renderLazyBlocks(blocks: MarkdownBlocks, from: number, to: number): boolean {
  const state = lazyStates.get(blocks);
  if (!state) return false;
  let changed = false;
  while (!state.scanner.done && to > state.slices.length) {
    scanOn(blocks, state);
    changed = true;
  }
  for (let index = Math.max(0, from); index < Math.min(to, state.slices.length); index++) {
    if (state.rendered[index]) continue;
    renderBlock(blocks, index, state);
    changed = true;
  }
  if (changed) blocks.revision++;
  return changed;
}
