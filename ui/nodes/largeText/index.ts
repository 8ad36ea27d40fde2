// File-backed texts of any size: the block index reader, the shared per-text state with its caches
// and windows, and the heights of blocks not yet drawn.
export { parseBlockIndex, textLengthCu, blockCaretStart, blockContinues, BlockIndexError } from "./model/blockIndex";
export type { BlockIndex, BlockTag } from "./model/blockIndex";
export { blockEstimate } from "./model/blockHeights";
export { encodeText } from "./model/textEncoding";
export type { TextEncoding } from "./model/textEncoding";
export { createLargeTextService, displayKey } from "./store/largeTextService";
export type { LargeTextService, LargeTextCommands, TextRef, TextState, TextStatus, TextWindow } from "./store/largeTextService";
import { pageLargeTexts } from "./wiring/pageLargeTexts";

export { pageLargeTexts };

/** Loads a file's block index through the page's cache. */
export const loadBlockIndex = (md5: string, path: string) => pageLargeTexts.loadBlockIndex(md5, path);
export { LargeTextView, TEXT_KEY_ATTRIBUTE } from "./components/LargeTextView";
export { useTextInUse } from "./components/useTextInUse";
export type { LargeTextViewProps } from "./components/LargeTextView";
export { createIndexedSizes, createUniformSizes } from "./model/blockSizes";
export type { BlockSizes, ListPosition } from "./model/blockSizes";
