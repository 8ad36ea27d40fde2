import { pageDerivedMedia } from "@/canvas";
import { assetUrl } from "@/native";
import type { WorkflowCover } from "./records";

/** A cover's stored file as an address the page may load. */
export function coverUrl(path: string): string {
  return assetUrl(path);
}

/** The address of a video cover's poster, made by the core on request; null when none can be had. */
export function coverPoster(workflowId: string, cover: WorkflowCover): Promise<string | null> {
  return pageDerivedMedia.poster(workflowId, cover.md5, cover.ext);
}
