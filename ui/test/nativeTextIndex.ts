// The native block index and link definitions of texts, as the text commands answer them for files
// of those texts, from the build's `tests/text_index_dump` (one process for many texts).

import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";

// Under a page environment the module's own URL is no file address: its folder is.
const BUILT_DUMP = path.join(import.meta.dirname, "../../build/tests/text_index_dump");

export interface NativeTextIndex {
  /** The "BLK2" index, as `text_block_index` answers it. */
  index: ArrayBuffer;
  /** As `text_link_definitions` answers it. */
  definitions: string;
}

/** The dump program: `PARVEL_TEXT_INDEX_DUMP`, else the build's; null when neither is there. */
export function textIndexDump(): string | null {
  const fromEnv = process.env.PARVEL_TEXT_INDEX_DUMP;
  if (fromEnv && existsSync(fromEnv)) return fromEnv;
  return existsSync(BUILT_DUMP) ? BUILT_DUMP : null;
}

/** What the native side makes of each text, in order. */
export function nativeTextIndexes(dump: string, texts: readonly string[]): NativeTextIndex[] {
  const input = texts.map((text) => `${text}\0`).join("");
  const lines = execFileSync(dump, { input, encoding: "utf8", maxBuffer: 1 << 28 }).split("\n").filter(Boolean);
  return lines.map((line) => {
    const { index, definitions } = JSON.parse(line) as { index: number[]; definitions: string };
    return { index: new Uint32Array(index).buffer, definitions };
  });
}
