// The plain formats written beside the payload, so that other programs receive an image, a file or
// a text: one node gives its own file or text, several give their files as one list.

import type { ClipboardNode } from "./payload";
import { namingFileOf, ownFileOf, type NodeFile } from "./nodeFiles";

export interface PayloadFile {
  path: string;
  name: string | null;
}

export interface PayloadWrite {
  json: string;
  imageFile: PayloadFile | null;
  videoFile: PayloadFile | null;
  audioFile: PayloadFile | null;
  textFile: PayloadFile | null;
  textValue: string | null;
  payloadOnly: boolean;
  files: PayloadFile[];
}

/** The display name (without extension) of a stored file in a workflow, or "" when unknown. */
export type StoredFileName = (workflowId: string, file: NodeFile) => string;

const FILE_KEYS = { image: "imageFile", video: "videoFile", audio: "audioFile", text: "textFile" } as const;
type FileNodeType = keyof typeof FILE_KEYS;

function isFileNodeType(type: string): type is FileNodeType {
  return Object.hasOwn(FILE_KEYS, type);
}

function nonBlank(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

/** The node's trimmed label, else the name of its file in the source workflow, else null. */
export function displayNameOf(node: ClipboardNode, storedName: StoredFileName): string | null {
  const label = nonBlank(node.data.label);
  if (label !== null) return label.trim();
  const file = namingFileOf(node.type, node.data);
  return (file && nonBlank(storedName(node.srcWf, file))) ?? null;
}

/** A node that has nothing to give other programs: no file and, for a text, no content. */
export function isEmptySingleNode(node: ClipboardNode): boolean {
  switch (node.type) {
    case "text":
      return ownFileOf(node.type, node.data) === null && nonBlank(node.data.content) === null;
    case "image":
      return namingFileOf(node.type, node.data) === null;
    case "video":
    case "audio":
      return ownFileOf(node.type, node.data) === null;
    default:
      return false;
  }
}

export function payloadWrite(
  json: string,
  nodes: readonly ClipboardNode[],
  storedName: StoredFileName,
): PayloadWrite {
  const write: PayloadWrite = {
    json,
    imageFile: null,
    videoFile: null,
    audioFile: null,
    textFile: null,
    textValue: null,
    payloadOnly: false,
    files: [],
  };
  if (nodes.length > 1) {
    write.files = fileList(nodes, storedName);
    write.payloadOnly = write.files.length === 0;
    return write;
  }
  const [node] = nodes;
  if (!node || isEmptySingleNode(node)) return { ...write, payloadOnly: true };
  if (!isFileNodeType(node.type)) return write;
  if (node.srcPath !== undefined) {
    write[FILE_KEYS[node.type]] = { path: node.srcPath, name: displayNameOf(node, storedName) };
  } else if (node.type === "text") {
    write.textValue = nonBlank(node.data.content);
  }
  return write;
}

/** Each file once, in payload order; two files of one type under one name both lose the name. */
function fileList(nodes: readonly ClipboardNode[], storedName: StoredFileName): PayloadFile[] {
  const entries: { type: string; file: PayloadFile }[] = [];
  const paths = new Set<string>();
  for (const node of nodes) {
    if (!isFileNodeType(node.type) || node.srcPath === undefined || paths.has(node.srcPath)) continue;
    paths.add(node.srcPath);
    entries.push({ type: node.type, file: { path: node.srcPath, name: displayNameOf(node, storedName) } });
  }
  const counts = new Map<string, number>();
  const key = (type: string, name: string | null) => JSON.stringify([type, name]);
  for (const { type, file } of entries) counts.set(key(type, file.name), (counts.get(key(type, file.name)) ?? 0) + 1);
  return entries.map(({ type, file }) =>
    file.name !== null && counts.get(key(type, file.name))! > 1 ? { ...file, name: null } : file,
  );
}
