// The page's one large-text service, reading through the native text commands.

import { readTextRange, textBlockIndex } from "@/native";
import { renderMarkdown } from "../../markdown";
import { createLargeTextService } from "../store/largeTextService";

export const pageLargeTexts = createLargeTextService({ blockIndex: textBlockIndex, readRange: readTextRange }, renderMarkdown);
