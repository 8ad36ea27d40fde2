// The shared state of every large text shown: one state per display key (the text's MD5 and the
// layout that its line breaks depend on), loaded through the block index and read window by window.
// The text node and the fullscreen views subscribe to it; no view reads a file-backed text whole.

import { createKeyedListeners } from "@/kit";
import { hidesLines, type LinkDefinitions, type TextLayout } from "../../markdown";
import { blockContinues, BlockIndexError, type BlockIndex } from "../model/blockIndex";
import { emPerLine } from "../model/windowText";
import { HtmlRunMap, type JoinedTexts } from "../model/htmlRuns";
import { leadScanStart, planOutsideRuns, scanLeadInSteps } from "../model/runPlan";
import { blockWindowForm, summaryWindowForm, type WindowForm } from "../model/windowForms";
import { clampRange, grownPlan, lineLookaheadBytes, planFrom, planWindow, type WindowPlan } from "../model/windowPlan";
import { encodingWithIndex, isUtf16, type TextEncoding } from "../model/textEncoding";
import { covers, createCutEndCache, createDefinitionsCache, createEncodingCache, createIndexCache, createWindowCache, renderedBlock, windowOf, type TextWindow } from "./textCaches";

export type { TextWindow } from "./textCaches";

export interface LargeTextCommands {
  /** The block index of the file, as raw bytes. */
  blockIndex(path: string): Promise<unknown>;
  /** The decoded text of `len` bytes from `start`. */
  readRange(path: string, start: number, len: number): Promise<string>;
  /** The first bytes of the file (none where they cannot be read raw), which tell its encoding. */
  readHead?(path: string): Promise<{ bytes: Uint8Array; complete: boolean } | null>;
  /** The reference-link definitions of the whole text (none when it has none). */
  linkDefinitions?(path: string): Promise<LinkDefinitions | null>;
}

/** A part of a text rendered with the reference-link definitions of the whole. */
export type RenderPart = (text: string, links?: LinkDefinitions) => string;

export type TextStatus = "idle" | "loading" | "ready" | "error";

export interface TextState {
  status: TextStatus;
  index: BlockIndex | null;
  /** Known once the state is ready. */
  encoding: TextEncoding | null;
  /** The whole text's reference-link definitions, which each block is rendered with. */
  links: LinkDefinitions | null;
  error: string | null;
  /** The newest loaded windows. */
  windows: readonly TextWindow[];
}

export interface TextRef {
  md5: string;
  path: string | null;
  layout: TextLayout;
}

const KEPT_WINDOWS = 6;
const KEPT_UNUSED_STATES = 12;
const IDLE: TextState = Object.freeze({ status: "idle", index: null, encoding: null, links: null, error: null, windows: Object.freeze([]) }) as TextState;

export function displayKey(md5: string, layout: TextLayout): string {
  return `${md5}|${Math.round(layout.contentWidth)}|${layout.fontSize}`;
}

/** Lets the page draw its frames between steps of work. */
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const messageOf = (error: unknown) => (error instanceof BlockIndexError || error instanceof Error ? error.message : String(error));

interface Entry {
  ref: TextRef;
  state: TextState;
  users: number;
  running: [number, number] | null;
  pending: [number, number] | null;
  /** The HTML runs that the loaded windows and the text read before them went through. */
  runs: HtmlRunMap;
  /** Cut paragraphs' pieces whose drawn last line was checked (and moved where it was not full). */
  linesChecked: Set<number>;
}

export function createLargeTextService(commands: LargeTextCommands, render: RenderPart) {
  const indexes = createIndexCache((path) => commands.blockIndex(path));
  const encodings = createEncodingCache(async (path) => (commands.readHead ? commands.readHead(path) : null));
  const definitions = createDefinitionsCache(async (path) => (commands.linkDefinitions ? commands.linkDefinitions(path) : null));
  const windowCache = createWindowCache();
  const cutEnds = createCutEndCache();
  const inFlight = new Map<string, Promise<TextWindow>>();
  const entries = new Map<string, Entry>();
  // Apart from the states: a view subscribes before its first use creates the state.
  const listeners = createKeyedListeners<string>();

  const entryOf = (key: string): Entry | undefined => entries.get(key);

  function setState(entry: Entry, patch: Partial<TextState>): void {
    entry.state = { ...entry.state, ...patch };
    listeners.notify(displayKey(entry.ref.md5, entry.ref.layout));
  }

  function dropUnusedStates(): void {
    for (const [key, entry] of entries) {
      if (entries.size <= KEPT_UNUSED_STATES) break;
      if (entry.users === 0 && !listeners.has(key)) entries.delete(key);
    }
  }

  function ensureEntry(ref: TextRef): Entry {
    const key = displayKey(ref.md5, ref.layout);
    let entry = entries.get(key);
    if (!entry) {
      entry = { ref, state: IDLE, users: 0, running: null, pending: null, runs: new HtmlRunMap(), linesChecked: new Set() };
      entries.set(key, entry);
      dropUnusedStates();
    } else {
      entry.ref = ref;
    }
    return entry;
  }

  function start(entry: Entry): void {
    const { md5, path } = entry.ref;
    if (!md5 || !path || entry.state.status === "loading" || entry.state.status === "ready") return;
    setState(entry, { status: "loading", error: null });
    Promise.all([indexes.load(md5, path), encodings.load(md5, path), definitions.load(md5, path)]).then(
      ([index, encoding, links]) => setState(entry, { status: "ready", index, encoding: encodingWithIndex(encoding, index), links, error: null, windows: [] }),
      (error) => setState(entry, { status: "error", index: null, error: messageOf(error) }),
    );
  }

  /** The plan's text, with the block after it where its last block's cut is to be moved to a line start. */
  const readWithLookahead = (entry: Entry, index: BlockIndex, plan: WindowPlan) =>
    commands.readRange(entry.ref.path!, plan.byteStart, plan.byteLen + lineLookaheadBytes(index, plan));

  /**
   * The window's blocks with the HTML runs among them joined, read on (within one read) while a run
   * is still joining at its end, or while it ends inside a run that hides what it holds; the first
   * window of a text is drawn before reading on through what draws nothing.
   */
  async function joinedWindow(entry: Entry, index: BlockIndex, plan: WindowPlan, join: WindowForm["join"], readAlready?: JoinedTexts): Promise<TextWindow> {
    const read = (plan: WindowPlan) => readWithLookahead(entry, index, plan);
    const open = entry.runs.openAt(plan.from) ?? null;
    const throughHidden = entry.state.windows.length > 0;
    let joined = readAlready ?? join(plan, await read(plan), open);
    while (joined.openFrom !== null || (throughHidden && joined.openAfter && hidesLines(joined.openAfter))) {
      const grown = grownPlan(index, plan);
      if (grown.to === plan.to) break;
      plan = grown;
      joined = join(plan, await read(plan), open);
    }
    entry.runs.record(plan.from, plan.to - 1, joined.runs, joined.apart, joined.openAfter);
    return windowOf(plan, joined.texts, index.summary ? [] : joined.starts);
  }

  async function buildWindow(entry: Entry, index: BlockIndex, first: number, last: number): Promise<TextWindow> {
    const { path, layout, md5 } = entry.ref;
    const lineEms = emPerLine(layout.contentWidth, layout.fontSize);
    const form = index.summary ? summaryWindowForm(index, entry.state.encoding) : blockWindowForm(index, cutEnds.forKey(displayKey(md5, layout), lineEms), lineEms);
    const planned = planWindow(index, first, last);
    if (entry.runs.runStartOf(first) !== undefined) return joinedWindow(entry, index, planOutsideRuns(index, entry.runs, planned, first, last), form.join);
    // Whether an HTML run is open at the first block in view is learnt from the text before it,
    // read together with the window's.
    const start = leadScanStart(index, entry.runs, planned, first);
    const leadPlan = planFrom(index, planned, Math.min(start, planned.from));
    const lead = form.lead(leadPlan, await readWithLookahead(entry, index, leadPlan));
    await scanLeadInSteps(entry.runs, start, first, lead, nextTask);
    const outside = planOutsideRuns(index, entry.runs, planned, first, last);
    const plan = planFrom(index, { ...outside, to: Math.min(outside.to, leadPlan.to) }, outside.from);
    return joinedWindow(entry, index, plan, form.join, lead.window(plan, entry.runs.openAt(plan.from) ?? null));
  }

  function fetchWindow(entry: Entry, index: BlockIndex, first: number, last: number): Promise<TextWindow> {
    const key = displayKey(entry.ref.md5, entry.ref.layout);
    const cached = windowCache.find(key, first, last);
    if (cached) return Promise.resolve(cached);
    const flightKey = `${key}#${first}-${last}`;
    let flight = inFlight.get(flightKey);
    if (!flight) {
      flight = buildWindow(entry, index, first, last).then((window) => {
        windowCache.store(key, window);
        return window;
      });
      inFlight.set(flightKey, flight);
      const settled = () => inFlight.delete(flightKey);
      flight.then(settled, settled);
    }
    return flight;
  }

  function coveredByLoaded(entry: Entry, first: number, last: number): boolean {
    return entry.state.windows.some((window) => covers(window, first, last));
  }

  function runLoad(entry: Entry, index: BlockIndex, range: [number, number]): void {
    entry.running = range;
    fetchWindow(entry, index, range[0], range[1])
      .then(
        (window) => setState(entry, { windows: [...entry.state.windows, window].slice(-KEPT_WINDOWS) }),
        (error) => setState(entry, { status: "error", error: messageOf(error) }),
      )
      .finally(() => {
        entry.running = null;
        const next = entry.pending;
        entry.pending = null;
        if (next && entry.state.index === index && !coveredByLoaded(entry, next[0], next[1])) runLoad(entry, index, next);
      });
  }

  function newestWindowWith(key: string, block: number): TextWindow | undefined {
    const windows = entryOf(key)?.state.windows ?? [];
    for (let i = windows.length - 1; i >= 0; i--) if (covers(windows[i]!, block, block)) return windows[i];
    return undefined;
  }

  return {
    loadBlockIndex: (md5: string, path: string) => indexes.load(md5, path),

    /** The encoding of the stored text, told by its file's head and, for UTF-16, its index. */
    textEncoding: async (md5: string, path: string): Promise<TextEncoding> => {
      const encoding = await encodings.load(md5, path);
      if (!isUtf16(encoding)) return encoding;
      // Written back as UTF-16 only when the index, which read it whole, found it so.
      const index = await indexes.load(md5, path).catch(() => null);
      return index ? encodingWithIndex(encoding, index) : encoding;
    },

    /** The text's index when it is loaded already, else null. */
    loadedIndex: (md5: string): BlockIndex | null => indexes.loaded(md5),

    /** A view shows the text: its state starts loading unless it is loading or ready. */
    use(ref: TextRef): () => void {
      const entry = ensureEntry(ref);
      entry.users++;
      start(entry);
      return () => {
        entry.users = Math.max(0, entry.users - 1);
        dropUnusedStates();
      };
    },

    getState: (key: string): TextState => entryOf(key)?.state ?? IDLE,

    subscribe: (key: string, listener: () => void): (() => void) => listeners.add(key, listener),

    /** The block's rendered HTML, rendering it now when it is loaded and not drawn before. */
    htmlAt(key: string, block: number): string | null {
      const window = newestWindowWith(key, block);
      const links = entryOf(key)?.state.links ?? undefined;
      const html = window ? renderedBlock(window, block - window.from, (text) => render(text, links)) : "";
      return html ? html : null;
    },

    /** Renders again, when next drawn, the blocks holding `text`, whose HTML has changed since (a part of it came late). */
    renderAgain(text: string): void {
      for (const entry of entries.values()) {
        let changed = false;
        for (const window of entry.state.windows) {
          window.texts.forEach((blockText, at) => {
            if (blockText !== text || window.html[at] === undefined) return;
            window.html[at] = undefined;
            changed = true;
          });
        }
        // A new state, though only HTML changed: a view draws again only for a new one.
        if (changed) setState(entry, {});
      }
    },

    /** `htmlAt` answers without rendering: the block is rendered already, empty, or not loaded. */
    htmlReady(key: string, block: number): boolean {
      const window = newestWindowWith(key, block);
      return !window || window.html[block - window.from] !== undefined;
    },

    /**
     * The window's blocks without text (such as the later blocks of an HTML run, joined into its
     * first), where no newer window holds them: they draw nothing, in view or not.
     */
    emptyBlocksIn(key: string, window: TextWindow): number[] {
      const blocks: number[] = [];
      window.texts.forEach((text, at) => {
        if (text === "" && newestWindowWith(key, window.from + at) === window) blocks.push(window.from + at);
      });
      return blocks;
    },

    /** A loaded window holds the block (its HTML may be empty: a block sanitised to nothing). */
    isLoaded: (key: string, block: number): boolean => newestWindowWith(key, block) !== undefined,

    cuStartAt(key: string, block: number): number | null {
      const window = newestWindowWith(key, block);
      return window?.starts[block - window.from] ?? null;
    },

    /** The block's shown text, which starts at `cuStartAt`; null when not loaded. */
    textAt(key: string, block: number): string | null {
      const window = newestWindowWith(key, block);
      return window?.texts[block - window.from] ?? null;
    },

    cutAfter(key: string, block: number): boolean {
      const index = entryOf(key)?.state.index;
      return index ? blockContinues(index, block) : false;
    },

    /** The stretches of blocks presumed to draw nothing until read (see `HtmlRunMap.hiddenAhead`). */
    hiddenAhead: (key: string): [number, number | null][] => entryOf(key)?.runs.hiddenAhead() ?? [],

    /** The block is a piece of a paragraph cut mid-line whose drawn lines are not checked yet, joined to the piece before it. */
    startsLineOf(key: string, block: number): boolean {
      const entry = entryOf(key);
      const index = entry?.state.index;
      if (!entry || !index || index.summary || block <= 0 || entry.linesChecked.has(block - 1) || !blockContinues(index, block - 1)) return false;
      const start = this.cuStartAt(key, block);
      const before = this.cuStartAt(key, block - 1);
      const text = this.textAt(key, block - 1);
      return start !== null && before !== null && text !== null && before + text.length === start;
    },

    /**
     * Ends the cut paragraph's piece `block` `units` earlier (0: it ends a full line), once, the next piece starting there: the
     * line it ended on, laid out by the engine, was not full (the width model and the drawn text
     * differ), so that line goes on in the next piece. In every loaded window, so that pieces
     * drawn from different windows still join; later windows cut there too.
     */
    moveCutBack(key: string, block: number, units: number): void {
      const entry = entryOf(key);
      if (!entry || entry.linesChecked.has(block)) return;
      entry.linesChecked.add(block);
      const end = this.cuStartAt(key, block + 1);
      const text = this.textAt(key, block);
      const start = this.cuStartAt(key, block);
      if (!entry || end === null || text === null || start === null || start + text.length !== end || units <= 0 || units >= text.length) return;
      const line = text.slice(-units);
      for (const window of entry.state.windows) {
        const texts = window.texts as string[];
        const at = block - window.from;
        if (at >= 0 && at < texts.length && window.starts[at]! + texts[at]!.length === end) {
          texts[at] = texts[at]!.slice(0, -units);
          window.html[at] = undefined;
        }
        if (at + 1 >= 0 && at + 1 < texts.length && window.starts[at + 1] === end) {
          texts[at + 1] = line + texts[at + 1]!;
          window.starts[at + 1] = end - units;
          window.html[at + 1] = undefined;
        }
      }
      cutEnds.forKey(key, emPerLine(entry.ref.layout.contentWidth, entry.ref.layout.fontSize)).move(block, end - units);
      setState(entry, {});
    },

    hasWindow: (key: string): boolean => (entryOf(key)?.state.windows.length ?? 0) > 0,

    requestWindow(key: string, firstVisible: number, lastVisible: number): void {
      const entry = entryOf(key);
      const index = entry?.state.index;
      if (!entry || !index || entry.ref.layout.contentWidth <= 0) return;
      const range = clampRange(index, firstVisible, lastVisible);
      if (!range || coveredByLoaded(entry, range[0], range[1])) return;
      if (entry.running) {
        if (covers({ from: entry.running[0], to: entry.running[1] + 1 }, range[0], range[1])) return;
        entry.pending = range;
        return;
      }
      runLoad(entry, index, range);
    },
  };
}

export type LargeTextService = ReturnType<typeof createLargeTextService>;
