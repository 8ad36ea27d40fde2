// A workflow's canvas document and the summary the home view shows of it.

import { getCachedCanvasData, loadCanvasFile, readCanvasKeys } from "@/persistence";
import type { WorkflowCover, WorkflowStats } from "./records";
import { computeWorkflowStats, parseManifest, pickCover, type CanvasEdge, type CanvasNode } from "@/canvas";
import { isRecord } from "@/kit";

export interface CanvasDocumentData {
  nodes: unknown[];
  edges: unknown[];
}

function asDocument(data: unknown): CanvasDocumentData | null {
  return isRecord(data) && Array.isArray(data.nodes) && Array.isArray(data.edges)
    ? { nodes: data.nodes, edges: data.edges }
    : null;
}

/** The cached canvas data when it has node and edge lists. */
export function loadWorkflow(workflowId: string): CanvasDocumentData | null {
  return asDocument(getCachedCanvasData(workflowId));
}

/** Opens the canvas file (keeping its handle), then as loadWorkflow. */
export async function preloadWorkflow(workflowId: string): Promise<CanvasDocumentData | null> {
  return asDocument(await loadCanvasFile(workflowId));
}

export interface WorkflowSummary {
  stats: WorkflowStats;
  cover: WorkflowCover | undefined;
}

/** Statistics and cover read from the canvas file; nothing when it holds no node list. */
export async function readWorkflowSummary(workflowId: string): Promise<WorkflowSummary | null> {
  const keys = await readCanvasKeys(workflowId, ["data", "image-manifest", "video-manifest", "audio-manifest"]);
  const data = keys.data;
  if (!isRecord(data) || !Array.isArray(data.nodes)) return null;
  const nodes = data.nodes as CanvasNode[];
  const edges = Array.isArray(data.edges) ? (data.edges as CanvasEdge[]) : undefined;
  const images = parseManifest(keys["image-manifest"]);
  const videos = parseManifest(keys["video-manifest"]);
  const audios = parseManifest(keys["audio-manifest"]);
  const stats = computeWorkflowStats(nodes, edges, images.size, videos.size, audios.size);
  const cover = pickCover(nodes, (kind, md5) => (kind === "image" ? images : videos).get(md5) ?? null);
  return { stats, cover };
}
