// The name under which a node's file is stored, following the workflow's manifest.

import { useCallback, useSyncExternalStore } from "react";
import { pageMediaRegisters, useCanvasStore, type NodeData } from "@/canvas";
import { MEDIA_KINDS, type NativeMediaKind } from "../../kinds";
import { fallbackTitleOf } from "../model/frameTitle";
import type { MediaFrameType } from "../model/frameTypes";

function md5Of(value: unknown): string | null {
  const md5 = typeof value === "object" && value !== null ? (value as { md5?: unknown }).md5 : null;
  return typeof md5 === "string" && md5 !== "" ? md5 : null;
}

/** The stored file's name without its extension, or "" (no file, or not in the manifest). */
export function useStoredFileName(kind: NativeMediaKind, ref: unknown): string {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const md5 = md5Of(ref);
  const register = pageMediaRegisters[kind];
  const subscribe = useCallback((changed: () => void) => register.subscribeVersion(changed), [register]);
  const read = useCallback(() => (md5 && workflowId ? register.getName(workflowId, md5) : ""), [register, workflowId, md5]);
  return useSyncExternalStore(subscribe, read);
}

/** The header's title for an unlabelled media node: its stored file's name, else its type's word. */
export function useMediaFallbackTitle(type: Exclude<MediaFrameType, "group">, data: NodeData): string {
  return fallbackTitleOf(type, useStoredFileName(type, data[MEDIA_KINDS[type].dataField]));
}
