// Copying, cutting and pasting nodes, and the node menus' copy helpers.
export {
  handleCopy,
  handleCut,
  handlePaste,
  copyTextToClipboard,
  copyFileToClipboard,
  inMemoryClipboardPayload,
  pastablePayloads,
  readNodePayload,
} from "./wiring";
export type { PayloadReading } from "./wiring";
