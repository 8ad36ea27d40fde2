// Copy, cut and paste of nodes on the page's canvas, and the node menus' copy helpers.
import { pageClipboardContext } from "./context";
import { cutNodes, copyNodes } from "./copyCut";
import { paste } from "./paste";

/** The key press, when given, loses its default unless a text is selected. */
export const handleCopy = (keyPress?: Event): Promise<void> => copyNodes(pageClipboardContext, keyPress);
export const handleCut = (keyPress?: Event): Promise<void> => cutNodes(pageClipboardContext, keyPress);
export const handlePaste = (): Promise<void> => paste(pageClipboardContext);
export { copyTextToClipboard, copyFileToClipboard } from "./copyHelpers";
export { inMemoryClipboardPayload, pastablePayloads, readNodePayload } from "./payloadMemory";
export type { PayloadReading } from "../model/payloadReading";
