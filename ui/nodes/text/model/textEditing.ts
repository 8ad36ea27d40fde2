// When a file-backed text may be opened for editing, and how its downloads are named.

import { NODE_KINDS } from "../../kinds";
import { textLengthCu, type BlockIndex } from "../../largeText";

/** Texts longer than this (UTF-16 units) are not opened in the editor. */
export const EDIT_LIMIT_CU = NODE_KINDS.text.editLimitCu;
/** Without an index the file's size decides: 8 MiB. */
export const EDIT_LIMIT_BYTES_WITHOUT_INDEX = 8 * 1024 * 1024;
export const EDIT_LIMIT_MESSAGE = `编辑上限 ${EDIT_LIMIT_CU / 10_000} 万字`;

/** The refusal message when the text is too long to edit, else null. */
export function editingRefusal(index: BlockIndex | null, fileSize: number | null): string | null {
  if (index) return textLengthCu(index) > EDIT_LIMIT_CU ? EDIT_LIMIT_MESSAGE : null;
  return fileSize !== null && fileSize > EDIT_LIMIT_BYTES_WITHOUT_INDEX ? EDIT_LIMIT_MESSAGE : null;
}

/** A bare file name from a label: no folder separators, no control characters. */
export function downloadFileName(label: unknown): string {
  const bare = typeof label === "string" ? label.replace(/[\\/:*?"<>|\u0000-\u001f\u007f]/g, "_").trim() : "";
  return `${bare === "" ? "text-node" : bare}.txt`;
}
