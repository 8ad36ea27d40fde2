// Markdown text to safe HTML, cached per distinct text, with the text's top-level blocks worked out
// once and kept beside it. Long texts are split into blocks from their source lines and rendered
// a block at a time as they come into view, since rendering one whole takes seconds; so is a
// shorter text that the page cannot render whole within its budget.

import { areaText, textOffsets } from "@/kit";
import { measureBlock } from "./blockMetrics";
import { emptyBlocks, setBlock, type MarkdownBlocks } from "./blockList";
import { lazyMarkdownBlocks, onBlockRenderedLate, renderLazyBlocks } from "./lazyBlocks";
import { lexMarkdown, type LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS, renderSafely } from "./markdownHtml";
import { SizedLruCache } from "./renderCache";
import { serializeFragment } from "./sanitize";

export type { MarkdownBlocks } from "./blockList";

interface RenderEntry {
  /** The whole text's safe HTML, once asked for; false when the page cannot render it whole in time. */
  html: string | false | null;
  /** Source slices of the whole render's top-level tokens, blank lines left out. */
  raws: string[] | null;
  blocks: MarkdownBlocks | null;
  /** Source slices of the blocks. */
  slices: readonly string[] | null;
}

export const RENDER_CACHE_ENTRIES = 4000;
/** About 64 MB of source and HTML (two bytes per code unit). */
export const RENDER_CACHE_UNITS = 32 * 1024 * 1024;
/** Texts from this length (code units) get their blocks rendered as they are shown. */
export const LAZY_BLOCKS_FROM = 64 * 1024;

const cache = new SizedLruCache<RenderEntry>(
  { maxEntries: RENDER_CACHE_ENTRIES, maxUnits: RENDER_CACHE_UNITS },
  (text, entry) => text.length + (entry.html ? entry.html.length : 0) + (entry.blocks ? entry.blocks.parts.reduce((n, part) => n + part.length, 0) : 0),
);

/** Top-level tokens of the text with their source slices. */
export function topLevelTokens(text: string) {
  return lexMarkdown(text, MARKDOWN_OPTIONS);
}

const linkSetIds = new WeakMap<LinkDefinitions, number>();
let linkSetCount = 0;

/**
 * The cache's key: the text, or for a part of a longer text (a block of a stored file), the text
 * under the id of the definitions it is rendered with.
 */
function keyOf(text: string, links?: LinkDefinitions): string {
  if (!links) return text;
  let id = linkSetIds.get(links);
  if (id === undefined) linkSetIds.set(links, (id = ++linkSetCount));
  return `\u0000${id}\u0000${text}`;
}

function entryFor(text: string, links?: LinkDefinitions): RenderEntry {
  const key = keyOf(text, links);
  const cached = cache.get(key);
  if (cached) return cached;
  const entry: RenderEntry = { html: null, raws: null, blocks: null, slices: null };
  cache.set(key, entry);
  return entry;
}

// A block rendered away from the page grows its entry.
onBlockRenderedLate((_blocks, text) => cache.remeasure(text));

/** The whole text rendered, or null when the page cannot render it whole within its budget. */
function renderWhole(text: string, entry: RenderEntry, links?: LinkDefinitions): { html: string; raws: string[] } | null {
  if (entry.html === false) return null;
  if (entry.html === null || entry.raws === null) {
    const rendered = renderSafely(text, links);
    if (!rendered) {
      entry.html = false;
      return null;
    }
    entry.html = serializeFragment(rendered.fragment);
    entry.raws = rendered.tokens.filter((t) => t.type !== "space").map((t) => t.raw);
    cache.remeasure(keyOf(text, links));
  }
  return { html: entry.html, raws: entry.raws };
}

/**
 * The whole text's safe HTML, white space between blocks removed; null when the page cannot render
 * it whole within its budget (its blocks are then rendered one at a time, see `markdownBlocks`).
 */
export function wholeMarkdownHtml(text: string, links?: LinkDefinitions): string | null {
  return renderWhole(text, entryFor(text, links), links)?.html ?? null;
}

/**
 * The text's safe HTML; `links` are the reference-link definitions of a longer text it is a part
 * of. When the page cannot render it whole within its budget, its blocks are rendered one by one,
 * each that the page cannot render in time shown as plain text until its HTML comes (see
 * `onBlockRenderedLate`).
 */
export function renderMarkdown(text: string, links?: LinkDefinitions): string {
  const whole = wholeMarkdownHtml(text, links);
  if (whole !== null) return whole;
  const blocks = blocksOf(text, links).blocks;
  // Found from the top as far as they are asked for, so asked for until none is left.
  for (let count = 0; count !== blocks.parts.length; ) {
    count = blocks.parts.length;
    if (renderLazyBlocks(blocks, 0, count)) cache.remeasure(keyOf(text, links));
  }
  return blocks.parts.join("");
}

/**
 * Where each slice starts, searching on from where the previous one ended; null when one is missing.
 * The lexer gives the slices with every line end a line feed, as a text area holds the source.
 */
export function sliceOffsets(source: string, raws: readonly string[], blockCount: number): number[] | null {
  if (raws.length !== blockCount) return null;
  const held = areaText(source);
  const offsets: number[] = [];
  let from = 0;
  for (const raw of raws) {
    if (raw.length === 0) return null;
    const at = held.indexOf(raw, from);
    if (at < 0) return null;
    offsets.push(at);
    from = at + raw.length;
  }
  return textOffsets(source, offsets);
}

function splitRendered(text: string, html: string, raws: readonly string[]): MarkdownBlocks {
  // A template's content is inert: nothing in it loads or runs while it is measured.
  const template = document.createElement("template");
  template.innerHTML = html;
  const elements = [...template.content.children];
  const blocks = emptyBlocks();
  elements.forEach((element, index) => setBlock(blocks, index, element.tagName.toLowerCase(), measureBlock(element), element.outerHTML));
  blocks.srcOffsets = sliceOffsets(text, raws, elements.length);
  return blocks;
}

function blocksOf(text: string, links?: LinkDefinitions): { blocks: MarkdownBlocks; slices: readonly string[] } {
  const entry = entryFor(text, links);
  if (!entry.blocks || !entry.slices) {
    const whole = text.length >= LAZY_BLOCKS_FROM ? null : renderWhole(text, entry, links);
    if (whole) {
      entry.blocks = splitRendered(text, whole.html, whole.raws);
      entry.slices = whole.raws;
    } else {
      const lazy = lazyMarkdownBlocks(text, links);
      entry.blocks = lazy.blocks;
      entry.slices = lazy.slices;
    }
    cache.remeasure(keyOf(text, links));
  }
  return { blocks: entry.blocks, slices: entry.slices };
}

/**
 * The text's top-level blocks and their metrics, worked out once per cached text. The blocks of a
 * long text (or of one the page cannot render whole in time) are rendered by `renderMarkdownBlocks`
 * as they are about to be shown; until then their parts are empty and their metrics guessed from
 * the source.
 */
export function markdownBlocks(text: string): MarkdownBlocks {
  return blocksOf(text).blocks;
}

/** Renders the text's blocks from `from` up to `to` where they are not rendered yet. */
export function renderMarkdownBlocks(text: string, from: number, to: number): void {
  if (renderLazyBlocks(markdownBlocks(text), from, to)) cache.remeasure(text);
}

/** The source slices of the text's blocks (blank lines left out). */
export function blockSourceSlices(text: string): readonly string[] {
  return blocksOf(text).slices;
}

/** For tests and the benchmark: forget every rendered text. */
export function clearRenderCache(): void {
  cache.clear();
}

export function renderCacheSize(): number {
  return cache.size;
}
