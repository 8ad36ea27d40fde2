// The key-value store plug-in as the native core provides it, for several simulated windows in one
// test: one in-memory store per file shared by all windows, per-window handles, a "disk" holding
// what was saved, change events to every other window holding a handle on the same file, and a
// revision per key (in memory only) for conditional writes.

import type { InvokeArgs } from "../native/bridge";
import { FakeBridge } from "./fakeBridge";

type Operation = "load" | "set" | "save";

interface HandleInfo {
  path: string;
  autoSave: boolean;
}

interface WindowState {
  bridge: FakeBridge;
  handles: Map<number, HandleInfo>;
  /** Writes of this window to these files wait until the hold is released. */
  holds: Map<string, { released: Promise<void>; reached: () => void }>;
}

export interface WriteHold {
  /** Settles once a write of the window has come to the hold and waits. */
  reached: Promise<void>;
  release(): void;
}

/** A lone surrogate crosses the bridge as an escape of its own, which the core's parser refuses. */
const LONE_SURROGATE_ESCAPE = /(?<!\\)(?:\\\\)*\\u[dD][89a-fA-F][0-9a-fA-F]{2}/;

function refuseIllFormed(command: string, value: unknown): void {
  if (LONE_SURROGATE_ESCAPE.test(JSON.stringify(value) ?? "")) {
    throw `invalid args \`value\` for command \`plugin:store|${command}\`: invalid JSON value`;
  }
}

/** Values cross the bridge as JSON, so no window shares an object with another. */
const copy = (value: unknown): unknown => (value === undefined ? null : JSON.parse(JSON.stringify(value)));

export class FakeStoreBus {
  private readonly memory = new Map<string, Map<string, unknown>>();
  private readonly revisions = new Map<string, Map<string, number>>();
  private readonly disk = new Map<string, Record<string, unknown>>();
  private readonly windows: WindowState[] = [];
  private readonly failures = new Map<string, Set<Operation>>();
  private readonly lastSaveOk = new Map<string, boolean>();
  private nextRid = 1;

  /** A new window whose bridge serves the store commands. */
  connect(label = "main"): FakeBridge {
    const win: WindowState = { bridge: new FakeBridge(label), handles: new Map(), holds: new Map() };
    this.windows.push(win);
    const on = (name: string, run: (args: InvokeArgs) => unknown) => win.bridge.handle(`plugin:store|${name}`, run);
    on("load", (args) => this.load(win, String(args.path), Boolean(args.autoSave)));
    on("get_store", (args) => [...win.handles].find(([, h]) => h.path === args.path)?.[0] ?? null);
    on("get", (args) => {
      const store = this.storeOf(win, args.rid);
      const key = String(args.key);
      return store.has(key) ? [copy(store.get(key)), true] : [null, false];
    });
    on("get_with_revision", (args) => {
      const store = this.storeOf(win, args.rid);
      const key = String(args.key);
      const exists = store.has(key);
      const revision = this.revisionOf(this.handleOf(win, args.rid).path, key);
      return { value: exists ? copy(store.get(key)) : null, exists, revision };
    });
    on("set", (args) => {
      refuseIllFormed("set", args.value);
      return this.afterHold(win, args.rid, () => this.set(win, args.rid, String(args.key), args.value));
    });
    on("set_if_revision", (args) =>
      this.afterHold(win, args.rid, () => {
        refuseIllFormed("set_if_revision", args.value);
        const path = this.handleOf(win, args.rid).path;
        const key = String(args.key);
        if (this.revisionOf(path, key) !== args.expectedRevision) return { ok: false, revision: this.revisionOf(path, key) };
        this.set(win, args.rid, key, args.value);
        return { ok: true, revision: this.revisionOf(path, key) };
      }),
    );
    on("has", (args) => this.storeOf(win, args.rid).has(String(args.key)));
    on("delete", (args) => this.delete(win, args.rid, String(args.key)));
    on("clear", (args) => {
      for (const key of [...this.storeOf(win, args.rid).keys()]) this.delete(win, args.rid, key);
      return null;
    });
    on("keys", (args) => [...this.storeOf(win, args.rid).keys()]);
    on("length", (args) => this.storeOf(win, args.rid).size);
    on("save", (args) => this.save(this.handleOf(win, args.rid).path));
    on("close", (args) => {
      this.handleOf(win, args.rid);
      win.handles.delete(Number(args.rid));
      return null;
    });
    return win.bridge;
  }

  /** A new process: windows and in-memory stores are gone, saved files stay. */
  restartProcess(): void {
    this.memory.clear();
    this.revisions.clear();
    this.windows.length = 0;
    this.lastSaveOk.clear();
  }

  /** Puts a file on the simulated disk, as if an earlier run had saved it. */
  seedFile(path: string, content: Record<string, unknown>): void {
    this.disk.set(path, copy(content) as Record<string, unknown>);
  }

  /** What the file holds on disk (undefined when never saved). */
  savedFile(path: string): Record<string, unknown> | undefined {
    return this.disk.get(path);
  }

  savedValue(path: string, key: string): unknown {
    return this.disk.get(path)?.[key];
  }

  /** The keys the process holds for the file, saved or not (none when it never loaded the file). */
  keysInMemory(path: string): string[] {
    return [...(this.memory.get(path)?.keys() ?? [])];
  }

  /** Makes an operation on the file fail (or work again). */
  setFailing(path: string, operation: Operation, failing = true): void {
    let ops = this.failures.get(path);
    if (!ops) this.failures.set(path, (ops = new Set()));
    if (failing) ops.add(operation);
    else ops.delete(operation);
  }

  /**
   * Makes the window's writes to the file wait until the hold is released, so that a test can let
   * another window write in between this window's read and its write.
   */
  holdWrites(bridge: FakeBridge, path: string): WriteHold {
    const win = this.windows.find((w) => w.bridge === bridge);
    if (!win) throw new Error(`not a window of this bus: ${bridge.label}`);
    let release!: () => void;
    let reached!: () => void;
    const released = new Promise<void>((resolve) => (release = resolve));
    const reachedPromise = new Promise<void>((resolve) => (reached = resolve));
    win.holds.set(path, { released, reached });
    return {
      reached: reachedPromise,
      release: () => {
        win.holds.delete(path);
        release();
      },
    };
  }

  private afterHold<T>(win: WindowState, rid: unknown, write: () => T): T | Promise<T> {
    const hold = win.holds.get(this.handleOf(win, rid).path);
    if (!hold) return write();
    hold.reached();
    return hold.released.then(write);
  }

  private revisionOf(path: string, key: string): number {
    return this.revisions.get(path)?.get(key) ?? 0;
  }

  private bumpRevision(path: string, key: string): void {
    let keys = this.revisions.get(path);
    if (!keys) this.revisions.set(path, (keys = new Map()));
    keys.set(key, (keys.get(key) ?? 0) + 1);
  }

  private failIf(path: string, operation: Operation): void {
    if (this.failures.get(path)?.has(operation)) throw `模拟的存储失败 (${operation}): ${path}`;
  }

  private load(win: WindowState, path: string, autoSave: boolean): number {
    this.failIf(path, "load");
    if (!this.memory.has(path)) this.memory.set(path, new Map(Object.entries(copy(this.disk.get(path) ?? {}) as object)));
    const rid = this.nextRid++;
    win.handles.set(rid, { path, autoSave });
    return rid;
  }

  private handleOf(win: WindowState, rid: unknown): HandleInfo {
    const handle = win.handles.get(Number(rid));
    if (!handle) throw `未知的存储句柄: ${String(rid)}`;
    return handle;
  }

  private storeOf(win: WindowState, rid: unknown): Map<string, unknown> {
    return this.memory.get(this.handleOf(win, rid).path)!;
  }

  private set(win: WindowState, rid: unknown, key: string, value: unknown): null {
    const handle = this.handleOf(win, rid);
    this.failIf(handle.path, "set");
    this.storeOf(win, rid).set(key, copy(value));
    this.bumpRevision(handle.path, key);
    this.announce(win, handle.path, key, true, value);
    if (handle.autoSave) this.autoSave(handle.path);
    return null;
  }

  private delete(win: WindowState, rid: unknown, key: string): boolean {
    const handle = this.handleOf(win, rid);
    const existed = this.storeOf(win, rid).delete(key);
    if (existed) this.bumpRevision(handle.path, key);
    if (existed) this.announce(win, handle.path, key, false, null);
    if (existed && handle.autoSave) this.autoSave(handle.path);
    return existed;
  }

  private save(path: string): null {
    try {
      this.failIf(path, "save");
    } catch (error) {
      this.announceSaveStatus(path, false, String(error));
      throw error;
    }
    this.disk.set(path, Object.fromEntries([...this.memory.get(path)!].map(([k, v]) => [k, copy(v)])));
    this.announceSaveStatus(path, true, null);
    return null;
  }

  /** The real plug-in saves a little later; saving at once keeps the tests deterministic. */
  private autoSave(path: string): void {
    try {
      this.save(path);
    } catch {
      // Announced through the save-status event.
    }
  }

  private holders(path: string): WindowState[] {
    return this.windows.filter((w) => [...w.handles.values()].some((h) => h.path === path));
  }

  private announce(from: WindowState, path: string, key: string, exists: boolean, value: unknown): void {
    for (const win of this.holders(path)) {
      if (win === from) continue;
      const resourceId = [...win.handles].find(([, h]) => h.path === path)?.[0];
      win.bridge.emit("store://change", { path, resourceId, key, exists, value: copy(value) });
    }
  }

  private announceSaveStatus(path: string, ok: boolean, error: string | null): void {
    if ((this.lastSaveOk.get(path) ?? true) === ok) return;
    this.lastSaveOk.set(path, ok);
    for (const win of this.holders(path)) win.bridge.emit("store://save-status", { path, ok, error });
  }
}
