// The name under which a node's file is stored, following the workflow's manifest.

import { useCallback, useSyncExternalStore } from "react";
import { pageMediaRegisters, useCanvasStore, type NodeData } from "@/canvas";
import { MEDIA_KINDS, type NativeMediaKind } from "../../kinds";
import { fallbackTitleOf } from "../model/frameTitle";
import type { MediaFrameType } from "../model/frameTypes";

/** The version of the kind's manifests: it changes whenever a stored file of the kind comes or goes. */
export function useManifestVersion(kind: NativeMediaKind): number {
  const register = pageMediaRegisters[kind];
  const workflowId = useCanvasStore((state) => state.workflowId);
  const subscribe = useCallback((changed: () => void) => register.subscribeVersion(changed), [register]);
  return useSyncExternalStore(subscribe, () => register.getVersion(workflowId));
}

function md5Of(value: unknown): string | null {
  const md5 = typeof value === "object" && value !== null ? (value as { md5?: unknown }).md5 : null;
  return typeof md5 === "string" && md5 !== "" ? md5 : null;
}

/** The stored file's name without its extension, or "" (no file, or not in the manifest). */
export function useStoredFileName(kind: NativeMediaKind, ref: unknown): string {
  const workflowId = useCanvasStore((state) => state.workflowId);
  useManifestVersion(kind);
  const md5 = md5Of(ref);
  return md5 && workflowId ? pageMediaRegisters[kind].getName(workflowId, md5) : "";
}

/** The header's title for an unlabelled media node: its stored file's name, else its type's word. */
export function useMediaFallbackTitle(type: Exclude<MediaFrameType, "group">, data: NodeData): string {
  return fallbackTitleOf(type, useStoredFileName(type, data[MEDIA_KINDS[type].dataField]));
}
