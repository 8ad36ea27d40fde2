// Markdown text shown as safe HTML, split into blocks with the metrics that size them before they
// are drawn, and clicks mapped back to the source.
import "./markdown.css";
export { renderMarkdown, wholeMarkdownHtml, markdownBlocks, renderMarkdownBlocks, clearRenderCache, LAZY_BLOCKS_FROM } from "./render";
export { BlockScanner, hidesLines, leadInOf } from "./blockSplit";
export type { OpenHtml } from "./blockSplit";
export { HTML_RUN_MAX_CU, shownOpen } from "./htmlBlocks";
export { linkDefinitionsOf, onBlockRenderedLate } from "./lazyBlocks";
export type { LinkDefinitions } from "./lexer";
export type { MarkdownBlocks } from "./render";
export { renderedBlockStart, sourceOffsetAt, WHOLE_MARKDOWN_ATTRIBUTE } from "./sourceOffset";
export { charEmWidth, textEmWidth, countedBlockEmWidth } from "./charWidth";
export { blockHeightEstimate, estimateFigures, heightOfCounts } from "./heightEstimate";
export type { BlockShape, EstimateFigures, EstimateFlags, TextLayout } from "./heightEstimate";
export { openMarkdownLinksOutside } from "./wiring/linkClicks";
export { renderChatMarkdown } from "./wiring/chatWorker";
export { CHAT_MARKDOWN_MAX_CHARS } from "./chatHtml";
export { MarkdownBlockList } from "./components/MarkdownBlockList";
export type { BlockPosition, MarkdownBlockListProps } from "./components/MarkdownBlockList";
export { useContentLayout } from "./components/useContentLayout";
export { createOpenedDetails } from "./components/openedDetails";
export type { DetailsChoices, OpenedDetails } from "./components/openedDetails";
