// One entry of the workflow index (key "index" of the workflow index store), with the figures and
// cover picture that the canvas computes after each save.

export interface PreviewRect {
  x: number;
  y: number;
  w: number;
  h: number;
  t: string;
}

export interface WorkflowStats {
  nodes: number;
  edges: number;
  images: number;
  videos: number;
  audios: number;
  preview: PreviewRect[];
  cv: number;
}

/** Stats count as current while `at` equals the entry's update time. */
export interface StoredWorkflowStats extends WorkflowStats {
  at: number;
}

export interface WorkflowCover {
  path: string;
  md5: string;
  ext: string;
  name: string;
  kind: "image" | "video";
}

/**
 * The time of an entry that holds none a date can show (hand-edited, or missing): it sorts as the
 * oldest, and is shown as none.
 */
export const NO_TIME = 0;

export interface WorkflowMeta {
  id: string;
  name: string;
  createdAt: number;
  updatedAt: number;
  description?: string;
  tags?: string[];
  pinned?: boolean;
  stats?: StoredWorkflowStats;
  cover?: WorkflowCover;
}
