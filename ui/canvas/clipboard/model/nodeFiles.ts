// Which stored file a node stands for: the file its own reference names (an image's `image`, a
// video's `video`, an audio's `audio`, a text's `script`).

import { isRecord } from "@/kit";
import { MEDIA_KINDS, nodeKindOf, type MediaKind } from "@/nodes/kinds";
import type { NodeData } from "../../model/types";

export interface NodeFile {
  kind: MediaKind;
  md5: string;
}

function md5Of(ref: unknown): string | null {
  return isRecord(ref) && typeof ref.md5 === "string" && ref.md5 !== "" ? ref.md5 : null;
}

export function ownFileOf(type: string, data: NodeData): NodeFile | null {
  const kind = nodeKindOf(type)?.mediaKind;
  if (!kind) return null;
  const md5 = md5Of(data[MEDIA_KINDS[kind].dataField]);
  return md5 === null ? null : { kind, md5 };
}

/** The file a node is named after: an image without a main file falls back to the first of its list. */
export function namingFileOf(type: string, data: NodeData): NodeFile | null {
  const own = ownFileOf(type, data);
  if (own || type !== "image" || !Array.isArray(data.images)) return own;
  for (const ref of data.images) {
    const md5 = md5Of(ref);
    if (md5 !== null) return { kind: "image", md5 };
  }
  return null;
}
