// The page's one large-text service, reading through the native text commands. A block whose
// Markdown is rendered away from the page is drawn again once it comes.

import { assetUrl, isDesktop, readHead, readTextRange, textBlockIndex, textLinkDefinitions } from "@/native";
import { linkDefinitionsOf, onBlockRenderedLate, renderMarkdown } from "../../markdown";
import { ENCODING_HEAD_BYTES } from "../model/textEncoding";
import { createLargeTextService } from "../store/largeTextService";

export const pageLargeTexts = createLargeTextService(
  {
    blockIndex: textBlockIndex,
    readRange: readTextRange,
    // The text commands decode what they read; the raw head comes through the asset protocol.
    readHead: async (path) => (isDesktop() ? readHead(assetUrl(path), ENCODING_HEAD_BYTES) : null),
    linkDefinitions: async (path) => {
      const definitions = await textLinkDefinitions(path);
      return definitions ? linkDefinitionsOf(definitions) : null;
    },
  },
  renderMarkdown,
);

onBlockRenderedLate((_blocks, text) => pageLargeTexts.renderAgain(text));
