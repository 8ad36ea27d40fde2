/** Figures and cover picture of a workflow, stored in its index entry after each save. */

import type { PreviewRect, WorkflowCover, WorkflowStats } from "../wiring/records";
import type { CanvasEdge, CanvasNode, XY } from "../model/types";
import type { ManifestEntry } from "./manifest";

export type { WorkflowCover, WorkflowStats };

export type CoverLookup = (kind: "image" | "video", md5: string) => Readonly<ManifestEntry> | null;

const STATS_VERSION = 1;
const PREVIEW_LIMIT = 60;

export function computeWorkflowStats(
  nodes: readonly CanvasNode[],
  edges: readonly CanvasEdge[] | undefined,
  images: number,
  videos: number,
  audios: number,
): WorkflowStats {
  return {
    nodes: nodes.length,
    edges: edges?.length ?? 0,
    images,
    videos,
    audios,
    preview: previewRects(nodes),
    cv: STATS_VERSION,
  };
}

/** The largest nodes as absolute rectangles, largest first. */
export function previewRects(nodes: readonly CanvasNode[]): PreviewRect[] {
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const absolute = new Map<string, XY>();
  const absoluteOf = (node: CanvasNode, visiting: Set<string>): XY => {
    const known = absolute.get(node.id);
    if (known) return known;
    const parent = node.parentId === undefined ? undefined : byId.get(node.parentId);
    let position: XY;
    if (parent && !visiting.has(node.id)) {
      visiting.add(node.id);
      const origin = absoluteOf(parent, visiting);
      position = { x: origin.x + node.position.x, y: origin.y + node.position.y };
    } else {
      position = (node as { positionAbsolute?: XY }).positionAbsolute ?? node.position;
    }
    absolute.set(node.id, position);
    return position;
  };
  const rects = nodes.map((node): PreviewRect => {
    const { x, y } = absoluteOf(node, new Set());
    return {
      x,
      y,
      w: node.width ?? node.measured?.width ?? 200,
      h: node.height ?? node.measured?.height ?? 100,
      t: node.type || "text",
    };
  });
  return rects.sort((a, b) => b.w * b.h - a.w * a.h).slice(0, PREVIEW_LIMIT);
}

/** The first image or video node whose file is in its manifest. */
export function pickCover(nodes: readonly CanvasNode[], lookup: CoverLookup): WorkflowCover | undefined {
  for (const node of nodes) {
    if (node.type !== "image" && node.type !== "video") continue;
    const md5 = coverMd5(node);
    if (!md5) continue;
    const entry = lookup(node.type, md5);
    if (entry) return { path: entry.path, md5: entry.md5, ext: entry.ext, name: entry.name, kind: node.type };
  }
  return undefined;
}

function coverMd5(node: CanvasNode): string | null {
  const data = node.data ?? {};
  if (node.type === "image") {
    const first: unknown = Array.isArray(data.images) ? data.images[0] : undefined;
    return md5Of(first) ?? md5Of(data.image);
  }
  return md5Of(data.video);
}

function md5Of(ref: unknown): string | null {
  if (typeof ref !== "object" || ref === null) return null;
  const md5 = (ref as { md5?: unknown }).md5;
  return typeof md5 === "string" && md5 !== "" ? md5 : null;
}
