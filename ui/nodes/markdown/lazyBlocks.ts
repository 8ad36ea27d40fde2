// A long text's blocks rendered only when they are about to be shown. The blocks are found from
// the source lines and sized from their source; each is rendered alone, with the reference-link
// definitions of the whole text, and its measured metrics then replace the guessed ones.

import { measureBlock, type BlockMetrics } from "./blockMetrics";
import { emptyBlocks, setBlock, type MarkdownBlocks } from "./blockList";
import { splitSourceBlocks } from "./blockSplit";
import { lexMarkdown, type LinkDefinitions } from "./lexer";
import { MARKDOWN_OPTIONS, renderSafely } from "./markdownHtml";
import { serializeFragment } from "./sanitize";
import { sourceShape } from "./sourceEstimate";

interface LazyState {
  slices: string[];
  rendered: boolean[];
  links: LinkDefinitions;
}

const lazyStates = new WeakMap<MarkdownBlocks, LazyState>();

/** A line that may define a reference link, at the top level or inside a quote or list item. */
const DEFINITION_LIKE = /^[ \t>]*(?:(?:[*+-]|\d{1,9}[.)])[ \t]+)?\[[^\]\n]+\]:/m;

/** Adds the slice's definitions to `links` (the first of a label wins); true when it holds nothing else. */
function collectDefinitions(slice: string, links: LinkDefinitions): boolean {
  const tokens = lexMarkdown(slice, MARKDOWN_OPTIONS);
  for (const [label, link] of Object.entries(tokens.links)) if (!(label in links)) links[label] = link;
  return tokens.every((token) => token.type === "def" || token.type === "space");
}

export interface LazyText {
  blocks: MarkdownBlocks;
  slices: string[];
}

/** The text's blocks with metrics guessed from their source; none rendered yet. */
export function lazyMarkdownBlocks(text: string): LazyText {
  const links: LinkDefinitions = Object.create(null);
  const blocks = emptyBlocks();
  const offsets: number[] = [];
  const slices: string[] = [];
  for (const span of splitSourceBlocks(text)) {
    const slice = text.slice(span.start, span.end);
    // A block of definitions alone renders to nothing, so it is left out.
    if (DEFINITION_LIKE.test(slice) && collectDefinitions(slice, links)) continue;
    const { tag, ...metrics } = sourceShape(slice);
    setBlock(blocks, slices.length, tag, metrics, "");
    slices.push(slice);
    offsets.push(span.start);
  }
  blocks.srcOffsets = offsets;
  lazyStates.set(blocks, { slices, rendered: slices.map(() => false), links });
  return { blocks, slices };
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

function renderBlock(blocks: MarkdownBlocks, index: number, state: LazyState): void {
  const { fragment } = renderSafely(state.slices[index]!, state.links);
  const elements = [...fragment.children];
  const tag = elements[0]?.tagName.toLowerCase() ?? "p";
  const metrics = elements.length === 1 ? measureBlock(elements[0]!) : joinedMetrics(elements.map(measureBlock));
  setBlock(blocks, index, tag, metrics, serializeFragment(fragment));
  state.rendered[index] = true;
}

/**
 * Renders the blocks from `from` up to `to` of a long text's blocks that are not rendered yet;
 * true when any was. Blocks of a text rendered whole are left as they are.
 */
export function renderLazyBlocks(blocks: MarkdownBlocks, from: number, to: number): boolean {
  const state = lazyStates.get(blocks);
  if (!state) return false;
  let rendered = false;
  for (let index = Math.max(0, from); index < Math.min(to, state.slices.length); index++) {
    if (state.rendered[index]) continue;
    renderBlock(blocks, index, state);
    rendered = true;
  }
  if (rendered) blocks.revision++;
  return rendered;
}
