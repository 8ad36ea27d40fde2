// One entry of the workflow index (key "index" of the workflow index store).

export interface WorkflowStats {
  nodes: number;
  edges: number;
  images: number;
  videos: number;
  audios: number;
  preview: { x: number; y: number; w: number; h: number; t: string }[];
  cv: number;
  at: number;
}

export interface WorkflowCover {
  path: string;
  md5: string;
  ext: string;
  name: string;
  kind: "image" | "video";
}

export interface WorkflowMeta {
  id: string;
  name: string;
  createdAt: number;
  updatedAt: number;
  description?: string;
  tags?: string[];
  pinned?: boolean;
  stats?: WorkflowStats;
  cover?: WorkflowCover;
}
