// Markdown text to safe HTML, cached per distinct text, with the text's top-level blocks worked out
// once and kept beside it.

import { Marked, type Token } from "marked";
import { measureBlock } from "./blockMetrics";
import { lexMarkdown } from "./lexer";
import { SizedLruCache } from "./renderCache";
import { sanitizeToFragment, serializeFragment } from "./sanitize";
import { stripLayoutWhitespace } from "./whitespace";

const MARKDOWN_OPTIONS = { gfm: true, breaks: false } as const;
const CHAT_OPTIONS = { gfm: true, breaks: true } as const;
const markdown = new Marked({ ...MARKDOWN_OPTIONS, async: false });
const chatMarkdown = new Marked({ ...CHAT_OPTIONS, async: false });

export interface MarkdownBlocks {
  /** Outer HTML of each top-level element. */
  parts: string[];
  emWidths: number[];
  /** Lower-case tag name of each block. */
  tags: string[];
  breaks: number[];
  minLines: number[];
  itemWidths: (number[] | null)[];
  /** Where each block starts in the source, or null when blocks and source slices do not line up. */
  srcOffsets: number[] | null;
}

interface RenderEntry {
  html: string;
  /** Source slices of the top-level tokens, blank lines left out. */
  raws: string[];
  blocks: MarkdownBlocks | null;
}

export const RENDER_CACHE_ENTRIES = 4000;
/** About 64 MB of source and HTML (two bytes per code unit). */
export const RENDER_CACHE_UNITS = 32 * 1024 * 1024;

const cache = new SizedLruCache<RenderEntry>(
  { maxEntries: RENDER_CACHE_ENTRIES, maxUnits: RENDER_CACHE_UNITS },
  (text, entry) => text.length + entry.html.length + (entry.blocks ? entry.blocks.parts.reduce((n, part) => n + part.length, 0) : 0),
);

/** Top-level tokens of the text with their source slices. */
export function topLevelTokens(text: string): Token[] {
  return lexMarkdown(text, MARKDOWN_OPTIONS);
}

function sanitizedAndStripped(html: string): string {
  const fragment = sanitizeToFragment(html);
  // Stripped on the sanitiser's own fragment, so what is shown is exactly what was checked.
  stripLayoutWhitespace(fragment);
  return serializeFragment(fragment);
}

function entryFor(text: string): RenderEntry {
  const cached = cache.get(text);
  if (cached) return cached;
  const tokens = topLevelTokens(text);
  const html = sanitizedAndStripped(markdown.parser(tokens));
  const entry: RenderEntry = { html, raws: tokens.filter((t) => t.type !== "space").map((t) => t.raw), blocks: null };
  cache.set(text, entry);
  return entry;
}

/** The text's safe HTML, white space between blocks removed. */
export function renderMarkdown(text: string): string {
  return entryFor(text).html;
}

/** Safe HTML for chat messages: a single line break inside a paragraph breaks the line. Not cached. */
export function renderChatMarkdown(text: string): string {
  const fragment = sanitizeToFragment(chatMarkdown.parser(lexMarkdown(text, CHAT_OPTIONS)));
  return serializeFragment(fragment);
}

/** Where each slice starts, searching on from where the previous one ended; null when one is missing. */
export function sliceOffsets(source: string, raws: readonly string[], blockCount: number): number[] | null {
  if (raws.length !== blockCount) return null;
  const offsets: number[] = [];
  let from = 0;
  for (const raw of raws) {
    if (raw.length === 0) return null;
    const at = source.indexOf(raw, from);
    if (at < 0) return null;
    offsets.push(at);
    from = at + raw.length;
  }
  return offsets;
}

function splitBlocks(text: string, entry: RenderEntry): MarkdownBlocks {
  // A template's content is inert: nothing in it loads or runs while it is measured.
  const template = document.createElement("template");
  template.innerHTML = entry.html;
  const elements = [...template.content.children];
  const blocks: MarkdownBlocks = { parts: [], emWidths: [], tags: [], breaks: [], minLines: [], itemWidths: [], srcOffsets: null };
  for (const element of elements) {
    const metrics = measureBlock(element);
    blocks.parts.push(element.outerHTML);
    blocks.tags.push(element.tagName.toLowerCase());
    blocks.emWidths.push(metrics.emWidth);
    blocks.breaks.push(metrics.breaks);
    blocks.minLines.push(metrics.minLines);
    blocks.itemWidths.push(metrics.itemWidths);
  }
  blocks.srcOffsets = sliceOffsets(text, entry.raws, elements.length);
  return blocks;
}

/** The text's top-level blocks and their metrics, worked out once per cached text. */
export function markdownBlocks(text: string): MarkdownBlocks {
  const entry = entryFor(text);
  if (!entry.blocks) {
    entry.blocks = splitBlocks(text, entry);
    cache.remeasure(text);
  }
  return entry.blocks;
}

/** The source slices of the text's blocks (blank lines left out). */
export function blockSourceSlices(text: string): readonly string[] {
  return entryFor(text).raws;
}

/** For tests and the benchmark: forget every rendered text. */
export function clearRenderCache(): void {
  cache.clear();
}

export function renderCacheSize(): number {
  return cache.size;
}
