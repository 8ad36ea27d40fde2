/**
 * Who uses a stored file: the nodes on the canvas that name it (the library deletes them with it),
 * and, for clearing unused files, also the nodes of the undo history and of the copied payload,
 * which an undo or a paste would bring back.
 */

import { isRecord } from "@/kit";
import type { MediaRegister } from "../../file/mediaRegister";
import type { CanvasNode } from "../../model/types";
import type { LibraryKind } from "./libraryItems";

export type LibraryRegisters = Readonly<Record<LibraryKind, MediaRegister>>;

/** Nodes now on the canvas (hidden ones too) whose media of the register's kind is the file. */
export function assetUsers(register: MediaRegister, nodes: readonly CanvasNode[], md5: string): CanvasNode[] {
  return nodes.filter((node) => register.referencedMd5s(node).has(md5));
}

export type NamedMd5s = Record<LibraryKind, Set<string>>;

/** Every MD5 of each kind that some node of the lists names; history states share nodes, each is read once. */
export function md5sNamedBy(registers: LibraryRegisters, nodeLists: Iterable<readonly CanvasNode[]>): NamedMd5s {
  const named: NamedMd5s = { image: new Set(), video: new Set(), audio: new Set() };
  const seen = new Set<CanvasNode>();
  for (const nodes of nodeLists) {
    for (const node of nodes) {
      if (seen.has(node)) continue;
      seen.add(node);
      for (const kind of ["image", "video", "audio"] as const) {
        for (const md5 of registers[kind].referencedMd5s(node)) named[kind].add(md5);
      }
    }
  }
  return named;
}

/** The nodes of a copied payload (JSON text), read as far as their type and data; none when unreadable. */
export function payloadNodes(text: string | null): CanvasNode[] {
  if (text === null) return [];
  let payload: unknown;
  try {
    payload = JSON.parse(text);
  } catch {
    return [];
  }
  if (!isRecord(payload) || !Array.isArray(payload.nodes)) return [];
  return payload.nodes.flatMap((item: unknown) =>
    isRecord(item) && typeof item.type === "string" && isRecord(item.data)
      ? [{ id: String(item.id ?? ""), type: item.type, position: { x: 0, y: 0 }, data: item.data }]
      : [],
  );
}
