// The page's one large-text service, reading through the native text commands. A block whose
// Markdown is rendered away from the page is drawn again once it comes.

import { readTextRange, textBlockIndex } from "@/native";
import { onBlockRenderedLate, renderMarkdown } from "../../markdown";
import { createLargeTextService } from "../store/largeTextService";

export const pageLargeTexts = createLargeTextService({ blockIndex: textBlockIndex, readRange: readTextRange }, renderMarkdown);

onBlockRenderedLate((_blocks, text) => pageLargeTexts.renderAgain(text));
