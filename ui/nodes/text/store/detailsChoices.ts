// What the user opened or closed of the details in each text node's text, kept while the node holds
// the same text, so that its list puts them back whenever it draws the text anew: the node scrolled
// out of the drawn area and back, or zoomed far out (its far body drawn) and in again. A node's
// choices go when it leaves the shown document or its text changes: they never outgrow the canvas.

import { canvasStore, type CanvasNode, type NodeData } from "@/canvas";
import type { DetailsChoices } from "../../markdown";
import { scriptRefOf } from "../model/scriptRef";

interface KeptChoices {
  /** The stored file's MD5, or null for an inline text. */
  md5: string | null;
  /** The inline text ("" for a stored one): the same string the node holds, so kept at no cost. */
  content: string;
  choices: DetailsChoices;
}

const kept = new Map<string, KeptChoices>();
let stopWatching: (() => void) | null = null;

const contentOf = (data: NodeData) => (typeof data.content === "string" ? data.content : "");

function holdsText(entry: KeptChoices, data: NodeData): boolean {
  const md5 = scriptRefOf(data.script)?.md5 ?? null;
  return md5 === entry.md5 && (md5 !== null || contentOf(data) === entry.content);
}

/** Drops the choices of nodes that are gone or whose text changed. */
function dropStale(nodes: readonly CanvasNode[]): void {
  const current = new Set<string>();
  for (const node of nodes) {
    const entry = kept.get(node.id);
    if (entry && holdsText(entry, node.data)) current.add(node.id);
  }
  for (const id of kept.keys()) if (!current.has(id)) kept.delete(id);
  if (kept.size === 0) {
    stopWatching?.();
    stopWatching = null;
  }
}

/** The details choices of the node's text as its data has it now. */
export function detailsChoicesOf(nodeId: string, data: NodeData): DetailsChoices {
  const entry = kept.get(nodeId);
  if (entry && holdsText(entry, data)) return entry.choices;
  const md5 = scriptRefOf(data.script)?.md5 ?? null;
  const fresh: KeptChoices = { md5, content: md5 === null ? contentOf(data) : "", choices: new Map() };
  kept.set(nodeId, fresh);
  stopWatching ??= canvasStore.subscribe((state, previous) => {
    if (state.nodes !== previous.nodes) dropStale(state.nodes);
  });
  return fresh.choices;
}
