// Whether a media node has anything of its own to show: its media field (named after its type) or,
// on an image node, a generation's images. Without, it is an empty frame far out.

import type { NodeData } from "@/canvas";

export function holdsMedia(type: string, data: NodeData): boolean {
  if (data[type] != null) return true;
  return type === "image" && Array.isArray(data.images) && data.images.length > 0;
}
