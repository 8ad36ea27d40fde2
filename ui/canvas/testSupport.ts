/** Builders and fakes shared by the canvas tests. */

import type { CanvasFileAccess, MediaStoreCommands, SavedMedia } from "./file/mediaAccess";
import type { CanvasEdge, CanvasNode, NodeData } from "./model/types";

export function node(id: string, type = "text", data: NodeData = {}, extra: Partial<CanvasNode> = {}): CanvasNode {
  return { id, type, position: { x: 0, y: 0 }, data: { label: id, ...data }, ...extra };
}

export function edge(source: string, target: string, extra: Partial<CanvasEdge> = {}): CanvasEdge {
  return { id: `${source}->${target}`, source, target, type: "animated", ...extra };
}

/** Canvas files in memory; a workflow without an open file rejects reads like a missing handle. */
export class FakeCanvasFiles implements CanvasFileAccess {
  readonly files = new Map<string, Record<string, unknown>>();
  readonly writes: { workflowId: string; values: Record<string, unknown> }[] = [];

  open(workflowId: string, content: Record<string, unknown> = {}): this {
    this.files.set(workflowId, structuredClone(content));
    return this;
  }

  async readKeys(workflowId: string, keys: readonly string[]): Promise<Record<string, unknown>> {
    const file = this.files.get(workflowId);
    if (!file) throw new Error("canvas file not open");
    return Object.fromEntries(keys.filter((key) => key in file).map((key) => [key, structuredClone(file[key])]));
  }

  async writeKeys(workflowId: string, values: Record<string, unknown>): Promise<void> {
    this.writes.push({ workflowId, values: structuredClone(values) });
    const file = this.files.get(workflowId);
    if (!file) throw new Error("canvas file not open");
    Object.assign(file, structuredClone(values));
  }
}

/** Storing commands that answer from a table of prepared results. */
export class FakeMediaCommands implements MediaStoreCommands {
  readonly deleted: string[] = [];
  nextSaved: SavedMedia | null = null;
  pickedPath: string | null = null;
  pickedSize = 1;
  deleteFails = false;

  async pickFile(): Promise<string | null> {
    return this.pickedPath;
  }
  async fileSizes(paths: readonly string[]): Promise<number[]> {
    return paths.map(() => this.pickedSize);
  }
  async saveFromPath(): Promise<SavedMedia> {
    return this.answer();
  }
  async saveFromUrl(): Promise<SavedMedia> {
    return this.answer();
  }
  async saveBytes(): Promise<SavedMedia> {
    return this.answer();
  }
  async deleteMediaFile(_kind: string, _workflowId: string, md5: string): Promise<void> {
    if (this.deleteFails) throw new Error("删除失败: busy");
    this.deleted.push(md5);
  }
  assetUrl(path: string): string {
    return `asset://localhost/${path}`;
  }

  private answer(): SavedMedia {
    if (!this.nextSaved) throw new Error("nothing prepared");
    return this.nextSaved;
  }
}

export function saved(md5: string, extra: Partial<SavedMedia> = {}): SavedMedia {
  return { md5, ext: "png", path: `/data/${md5}.png`, name: `${md5}.png`, size: 10, ...extra };
}
