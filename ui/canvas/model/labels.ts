/** Default node labels: display names numbered by how many nodes of the kind exist. */

import { nodeKindOf } from "@/nodes/kinds";
import { textKindOf, type CanvasNode, type NodeData, type TextKind } from "./types";

const TEXT_KIND_NAMES: Readonly<Record<TextKind, string>> = {
  text: "Text",
  outline: "大纲",
  script: "剧本",
  storyboard: "分镜",
};

/** Name of a type when nothing better is known; a missing type reads as a generic node. */
export function typeDisplayName(type: unknown): string {
  if (typeof type !== "string" || type === "") return "节点";
  return nodeKindOf(type)?.displayName ?? type;
}

/** The first of a kind is bare, the next ones carry " 2", " 3" and so on. */
export function numberedName(name: string, existing: number): string {
  return existing > 0 ? `${name} ${existing + 1}` : name;
}

export function nonBlankLabel(label: unknown): string | null {
  if (typeof label !== "string") return null;
  const trimmed = label.trim();
  return trimmed === "" ? null : trimmed;
}

/** Label of a node being created among `nodes`: its own trimmed label, else its type's numbered name. */
export function creationLabel(type: string, label: unknown, nodes: readonly CanvasNode[]): string {
  const own = nonBlankLabel(label);
  if (own !== null) return own;
  const existing = nodes.reduce((n, node) => (node.type === type ? n + 1 : n), 0);
  return numberedName(typeDisplayName(type), existing);
}

/** Gives new text data a valid kind and, when it has no label at all, the kind's numbered name. */
export function withTextKindLabel<D extends NodeData>(data: D, nodes: readonly CanvasNode[]): D {
  const kind = textKindOf(data);
  const result: D = { ...data, kind };
  if (!("label" in data)) {
    const existing = nodes.reduce(
      (n, node) => (node.type === "text" && textKindOf(node.data) === kind ? n + 1 : n),
      0,
    );
    result.label = numberedName(TEXT_KIND_NAMES[kind], existing);
  }
  return result;
}

/** Groups are counted from one: the first group made is "Group 1". */
export function nextGroupLabel(nodes: readonly CanvasNode[]): string {
  const groups = nodes.reduce((n, node) => (node.type === "group" ? n + 1 : n), 0);
  return `Group ${groups + 1}`;
}
