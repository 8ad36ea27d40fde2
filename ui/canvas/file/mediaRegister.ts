/**
 * A media register keeps, per workflow, the manifest of one kind of stored file: what the nodes'
 * MD5 references point at, and the list written back into the canvas file.
 */

import type { CanvasNode, NodeData } from "../model/types";
import { copyEntry, manifestList, parseManifest, upsertEntry, type ManifestEntries, type ManifestEntry } from "./manifest";
import { isNativeMediaKind, type MediaKindInfo } from "@/nodes/kinds";
import { fileNameOf } from "@/kit";
import type { CanvasFileAccess, MediaStoreCommands, SavedMedia } from "./mediaAccess";

/** The kind's entry of the kind table. */
export interface MediaKindConfig extends MediaKindInfo {
  /** Further MD5s of a node's data that count as references. */
  extraMd5s?: (data: NodeData) => string[];
}

export interface RegisterDependencies {
  files: CanvasFileAccess;
  commands: MediaStoreCommands;
  now?: () => number;
}

export interface StoredFile {
  md5: string;
  ext: string;
}

export type VersionListener = (workflowId: string) => void;

/** The sizes of files that cannot be read count as 0 too. */
export function emptyMediaFileText(path: string): string {
  return `文件为空或无法读取：「${fileNameOf(path)}」`;
}

interface WorkflowManifest {
  entries: ManifestEntries;
  /** True only once the stored manifest was read; until then nothing is written back. */
  initialised: boolean;
  loading: Promise<void> | null;
  version: number;
}

export class MediaRegister {
  private readonly workflows = new Map<string, WorkflowManifest>();
  private readonly listeners = new Set<VersionListener>();
  /** Per workflow, storing commands under way: what asked for one may yet name the file it stores. */
  private readonly storing = new Map<string, number>();
  private readonly now: () => number;

  constructor(
    readonly config: MediaKindConfig,
    private readonly deps: RegisterDependencies,
  ) {
    this.now = deps.now ?? Date.now;
  }

  /**
   * Reads the workflow's manifest from its canvas file once per page. A read that fails (the file
   * is not open yet) leaves the workflow uninitialised, so a later call tries again.
   */
  initWorkflow(workflowId: string): Promise<void> {
    const manifest = this.manifest(workflowId);
    if (manifest.initialised) return Promise.resolve();
    manifest.loading ??= this.load(workflowId, manifest).finally(() => {
      manifest.loading = null;
    });
    return manifest.loading;
  }

  /**
   * A chosen medium of no bytes is refused: its node would show nothing. When its size cannot be
   * asked for, storing it tells.
   */
  async upload(workflowId: string): Promise<(StoredFile & { size: number }) | null> {
    const { kind } = this.config;
    const path = await this.deps.commands.pickFile(kind);
    if (path === null) return null;
    if (isNativeMediaKind(kind) && (await this.sizeOf(path)) === 0) throw emptyMediaFileText(path);
    return this.uploadFromPath(workflowId, path);
  }

  private async sizeOf(path: string): Promise<number | null> {
    try {
      return (await this.deps.commands.fileSizes([path]))[0] ?? null;
    } catch {
      return null;
    }
  }

  async uploadFromPath(workflowId: string, path: string): Promise<StoredFile & { size: number }> {
    const saved = await this.store(workflowId, () => this.deps.commands.saveFromPath(this.config.kind, workflowId, path));
    return { md5: saved.md5, ext: saved.ext, size: saved.size };
  }

  async uploadUrl(workflowId: string, url: string, ext: string, name: string, timeoutMs?: number): Promise<StoredFile> {
    const saved = await this.store(workflowId, () => this.deps.commands.saveFromUrl(this.config.kind, workflowId, url, ext, name, timeoutMs));
    return { md5: saved.md5, ext: saved.ext };
  }

  async saveBytes(workflowId: string, bytes: Uint8Array, ext: string, name: string): Promise<StoredFile> {
    const saved = await this.store(workflowId, () => this.deps.commands.saveBytes(this.config.kind, workflowId, bytes, ext, name));
    return { md5: saved.md5, ext: saved.ext };
  }

  /** Whether a storing command of the workflow is under way. */
  isStoring(workflowId: string): boolean {
    return (this.storing.get(workflowId) ?? 0) > 0;
  }

  /** Runs a storing command and records its file, counted as under way until then. */
  private async store(workflowId: string, command: () => Promise<SavedMedia>): Promise<SavedMedia> {
    this.storing.set(workflowId, (this.storing.get(workflowId) ?? 0) + 1);
    try {
      const saved = await command();
      await this.registerExternal(workflowId, saved);
      return saved;
    } finally {
      const left = this.storing.get(workflowId)! - 1;
      if (left > 0) this.storing.set(workflowId, left);
      else this.storing.delete(workflowId);
    }
  }

  /** Records a file that a storing command put into the workflow folder. */
  async registerExternal(workflowId: string, saved: SavedMedia): Promise<void> {
    await this.initWorkflow(workflowId);
    const manifest = this.manifest(workflowId);
    const changed = upsertEntry(manifest.entries, saved, this.now());
    this.write(workflowId, manifest);
    if (changed) this.bump(workflowId, manifest);
  }

  /** Deletes the stored file and its entry; a failed deletion keeps the entry and reaches the caller. */
  async removeEntry(workflowId: string, md5: string): Promise<void> {
    const manifest = this.workflows.get(workflowId);
    const entry = manifest?.entries.get(md5);
    if (!manifest || !entry) return;
    await this.deps.commands.deleteMediaFile(this.config.kind, workflowId, md5, entry.ext);
    manifest.entries.delete(md5);
    this.write(workflowId, manifest);
    this.bump(workflowId, manifest);
  }

  getEntry(workflowId: string, md5: string): Readonly<ManifestEntry> | null {
    return this.workflows.get(workflowId)?.entries.get(md5) ?? null;
  }

  getPath(workflowId: string, md5: string): string | null {
    return this.getEntry(workflowId, md5)?.path ?? null;
  }

  getUrl(workflowId: string, md5: string): string | null {
    const path = this.getPath(workflowId, md5);
    return path === null ? null : this.deps.commands.assetUrl(path);
  }

  /** The display name without its extension; empty when there is no entry. */
  getName(workflowId: string, md5: string): string {
    const name = this.getEntry(workflowId, md5)?.name ?? "";
    const dot = name.lastIndexOf(".");
    return dot > 0 ? name.slice(0, dot) : name;
  }

  getMeta(workflowId: string, md5: string): Pick<ManifestEntry, "name" | "ext" | "size" | "createdAt"> | null {
    const entry = this.getEntry(workflowId, md5);
    return entry && { name: entry.name, ext: entry.ext, size: entry.size, createdAt: entry.createdAt };
  }

  getManifest(workflowId: string): ManifestEntry[] {
    return manifestList(this.workflows.get(workflowId)?.entries ?? new Map()).map(copyEntry);
  }

  entryCount(workflowId: string): number {
    return this.workflows.get(workflowId)?.entries.size ?? 0;
  }

  /** Recounts which nodes reference each entry; the file gets the counts with the next manifest write. */
  syncRefs(workflowId: string, nodes: readonly CanvasNode[]): void {
    const manifest = this.workflows.get(workflowId);
    if (!manifest || manifest.entries.size === 0) return;
    const refsByMd5 = new Map<string, string[]>();
    for (const node of nodes) {
      for (const md5 of this.referencedMd5s(node)) {
        const refs = refsByMd5.get(md5);
        if (refs) refs.push(node.id);
        else refsByMd5.set(md5, [node.id]);
      }
    }
    for (const [md5, entry] of manifest.entries) {
      const refs = refsByMd5.get(md5) ?? [];
      if (!sameList(refs, entry.refs)) manifest.entries.set(md5, { ...entry, refs });
    }
  }

  /** Ids of the nodes of this kind whose data names `md5`. */
  collectRefs(nodes: readonly CanvasNode[], md5: string): string[] {
    return nodes.filter((node) => this.referencedMd5s(node).has(md5)).map((node) => node.id);
  }

  getVersion(workflowId: string): number {
    return this.workflows.get(workflowId)?.version ?? 0;
  }

  subscribeVersion(listener: VersionListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /** The MD5s of this kind that the node names: its data field and the further references. */
  referencedMd5s(node: CanvasNode): Set<string> {
    const found = new Set<string>();
    if (node.type !== this.config.nodeType || !node.data) return found;
    const ref = node.data[this.config.dataField];
    if (ref && typeof ref === "object" && typeof (ref as { md5?: unknown }).md5 === "string") {
      found.add((ref as { md5: string }).md5);
    }
    for (const md5 of this.config.extraMd5s?.(node.data) ?? []) found.add(md5);
    return found;
  }

  private async load(workflowId: string, manifest: WorkflowManifest): Promise<void> {
    let stored: ManifestEntries;
    try {
      const values = await this.deps.files.readKeys(workflowId, [this.config.manifestKey]);
      stored = parseManifest(values[this.config.manifestKey]);
    } catch {
      return;
    }
    // Files stored before the manifest could be read join the stored list instead of replacing it.
    const addedMeanwhile = manifestList(manifest.entries);
    manifest.entries = stored;
    manifest.initialised = true;
    for (const entry of addedMeanwhile) upsertEntry(stored, entry, entry.createdAt);
    if (addedMeanwhile.length > 0) this.write(workflowId, manifest);
    if (stored.size > 0) this.bump(workflowId, manifest);
  }

  private manifest(workflowId: string): WorkflowManifest {
    let manifest = this.workflows.get(workflowId);
    if (!manifest) {
      manifest = { entries: new Map(), initialised: false, loading: null, version: 0 };
      this.workflows.set(workflowId, manifest);
    }
    return manifest;
  }

  private write(workflowId: string, manifest: WorkflowManifest): void {
    if (!manifest.initialised) return;
    const list = manifestList(manifest.entries);
    this.deps.files.writeKeys(workflowId, { [this.config.manifestKey]: list }).catch(() => {});
  }

  private bump(workflowId: string, manifest: WorkflowManifest): void {
    manifest.version++;
    for (const listener of [...this.listeners]) listener(workflowId);
  }
}

function sameList(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}
