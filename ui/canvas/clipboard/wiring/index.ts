// Copy, cut and paste of nodes on the page's canvas, and the node menus' copy helpers.
import { pageClipboardContext } from "./context";
import { cutNodes, copyNodes } from "./copyCut";
import { paste } from "./paste";

export const handleCopy = (): Promise<void> => copyNodes(pageClipboardContext);
export const handleCut = (): Promise<void> => cutNodes(pageClipboardContext);
export const handlePaste = (): Promise<void> => paste(pageClipboardContext);
export { copyTextToClipboard, copyFileToClipboard } from "./copyHelpers";
export { inMemoryClipboardPayload, readNodePayload } from "./payloadMemory";
export type { PayloadReading } from "../model/payloadReading";
