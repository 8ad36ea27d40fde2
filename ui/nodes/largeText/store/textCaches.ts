// The caches behind large texts: parsed indexes per file content, loaded windows and moved paragraph
// ends per display key.

import { parseBlockIndex, type BlockIndex } from "../model/blockIndex";
import type { LinkDefinitions } from "../../markdown";
import { textEncodingOf, type TextEncoding } from "../model/textEncoding";
import type { CutEnds } from "../model/windowText";
import { LruMap } from "./lru";

export interface TextWindow {
  from: number;
  to: number;
  /** The text of each block. */
  texts: readonly string[];
  /**
   * Rendered HTML per block, empty for an empty block; a block is rendered when it is first drawn,
   * since a screen of a text drawn scaled down may hold hundreds of blocks.
   */
  html: (string | undefined)[];
  /** Where each block's shown text starts; empty in the summary form. */
  starts: number[];
}

export const covers = (window: { from: number; to: number }, first: number, last: number) => window.from <= first && window.to > last;

/** A loaded window of the blocks `from` up to `to`, none of them rendered yet. */
export function windowOf({ from, to }: { from: number; to: number }, texts: readonly string[], starts: number[]): TextWindow {
  return { from, to, texts, html: new Array<string | undefined>(texts.length), starts };
}

/** The HTML of the window's block at `at`, rendered on first need and kept. */
export function renderedBlock(window: TextWindow, at: number, render: (text: string) => string): string {
  let html = window.html[at];
  if (html === undefined) {
    const text = window.texts[at] ?? "";
    html = text ? render(text) : "";
    window.html[at] = html;
  }
  return html;
}

const INDEX_ENTRIES = 6;
const WINDOW_KEYS = 8;
const WINDOWS_PER_KEY = 4;
const CUT_END_KEYS = 8;
const CUT_ENDS_PER_KEY = 4096;

export function createIndexCache(load: (path: string) => Promise<unknown>) {
  const entries = new LruMap<string, { loading: Promise<BlockIndex>; index: BlockIndex | null }>(INDEX_ENTRIES);
  return {
    load(md5: string, path: string): Promise<BlockIndex> {
      const cached = entries.get(md5);
      if (cached) return cached.loading;
      const entry = { loading: load(path).then(parseBlockIndex), index: null as BlockIndex | null };
      entries.set(md5, entry);
      entry.loading.then(
        (index) => void (entry.index = index),
        // A failed load is forgotten, so the next view tries again.
        () => {
          if (entries.peek(md5) === entry) entries.delete(md5);
        },
      );
      return entry.loading;
    },
    /** The index once loaded, without waiting. */
    loaded: (md5: string): BlockIndex | null => entries.peek(md5)?.index ?? null,
  };
}

/**
 * Something learnt of a stored text once per MD5, least recently used first; a failed load answers
 * `fallback` and is forgotten, so the next view tries again.
 */
function createLoadCache<T>(capacity: number, load: (path: string) => Promise<T>, fallback: T) {
  const entries = new LruMap<string, Promise<T>>(capacity);
  return {
    load(md5: string, path: string): Promise<T> {
      const cached = entries.get(md5);
      if (cached) return cached;
      const loading: Promise<T> = load(path).catch(() => {
        if (entries.peek(md5) === loading) entries.delete(md5);
        return fallback;
      });
      entries.set(md5, loading);
      return loading;
    },
  };
}

/** Reference-link definitions of stored texts by MD5; none for a text whose definitions cannot be read. */
export const createDefinitionsCache = (read: (path: string) => Promise<LinkDefinitions | null>) => createLoadCache(INDEX_ENTRIES, read, null);

const ENCODING_ENTRIES = 32;

/** Encodings of stored texts by MD5; a head that cannot be read leaves the text to the UTF-8 reads. */
export const createEncodingCache = (readHead: (path: string) => Promise<{ bytes: Uint8Array; complete: boolean } | null>) =>
  createLoadCache<TextEncoding>(
    ENCODING_ENTRIES,
    async (path) => {
      const head = await readHead(path);
      return head ? textEncodingOf(head.bytes, head.complete) : "utf-8";
    },
    "utf-8",
  );

export function createWindowCache() {
  const byKey = new LruMap<string, TextWindow[]>(WINDOW_KEYS);
  return {
    /** The newest cached window of the key covering the range, made the newest. */
    find(key: string, first: number, last: number): TextWindow | undefined {
      const windows = byKey.get(key);
      if (!windows) return undefined;
      for (let i = windows.length - 1; i >= 0; i--) {
        const window = windows[i]!;
        if (covers(window, first, last)) {
          windows.splice(i, 1);
          windows.push(window);
          return window;
        }
      }
      return undefined;
    },
    store(key: string, window: TextWindow): void {
      const windows = (byKey.get(key) ?? []).filter((w) => w.from !== window.from || w.to !== window.to);
      windows.push(window);
      byKey.set(key, windows.slice(-WINDOWS_PER_KEY));
    },
  };
}

export function createCutEndCache() {
  const byKey = new LruMap<string, { lineEms: number; ends: Map<number, number> }>(CUT_END_KEYS);
  return {
    /**
     * The key's moved ends, discarded when its line width changed; `move` sets one found before
     * anew, where the drawn lines show where the line really starts.
     */
    forKey(key: string, lineEms: number): CutEnds & { move(block: number, end: number): void } {
      let record = byKey.get(key);
      if (!record || record.lineEms !== lineEms) {
        record = { lineEms, ends: new Map() };
        byKey.set(key, record);
      }
      const { ends } = record;
      return {
        get: (block) => ends.get(block),
        set: (block, end) => {
          if (ends.has(block)) return;
          ends.set(block, end);
          if (ends.size > CUT_ENDS_PER_KEY) ends.delete(ends.keys().next().value!);
        },
        move: (block, end) => void ends.set(block, end),
      };
    },
  };
}
