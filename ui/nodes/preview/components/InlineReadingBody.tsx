// Inline text in a full-window view: rendered whole, or, when long (or too slow to render whole on
// the page), block by block as it comes into view, as the text node draws it, since rendering a
// long text whole takes seconds.

import { useRef, type CSSProperties, type HTMLAttributes, type MouseEvent } from "react";
import { LAZY_BLOCKS_FROM, MarkdownBlockList, useContentLayout, WHOLE_MARKDOWN_ATTRIBUTE, wholeMarkdownHtml } from "../../markdown";

export interface InlineReadingBodyProps {
  content: string;
  fontSize: number;
  onDoubleClick: (event: MouseEvent) => void;
  style?: CSSProperties;
}

const BLOCK_CLASS_NAMES = { scroll: "reading-body markdown-body", track: "reading-body__track", block: "reading-body__block" };
const drawnHeight = (element: Element) => element.getBoundingClientRect().height;
/** Marks a body that the arrow keys scroll. */
const READING_BODY = { "data-reading-body": "" } as HTMLAttributes<HTMLDivElement>;

function LongInlineBody({ content, fontSize, onDoubleClick, style }: InlineReadingBodyProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const layout = useContentLayout(scrollRef, fontSize);
  return (
    <MarkdownBlockList
      scrollRef={scrollRef}
      content={content}
      layout={layout}
      classNames={BLOCK_CLASS_NAMES}
      measure={drawnHeight}
      scrollProps={{ style: { ...style, fontSize }, onDoubleClick, ...READING_BODY }}
    />
  );
}

export function InlineReadingBody(props: InlineReadingBodyProps) {
  const { content, fontSize, onDoubleClick, style } = props;
  const html = content === "" ? "" : content.length >= LAZY_BLOCKS_FROM ? null : wholeMarkdownHtml(content);
  if (html === null) return <LongInlineBody {...props} />;
  if (html === "") {
    return (
      <div className="reading-body reading-body__note" onDoubleClick={onDoubleClick}>
        （无内容）
      </div>
    );
  }
  return (
    <div
      className="reading-body markdown-body"
      data-reading-body=""
      {...{ [WHOLE_MARKDOWN_ATTRIBUTE]: "" }}
      style={{ ...style, fontSize }}
      onDoubleClick={onDoubleClick}
      dangerouslySetInnerHTML={{ __html: html }}
    />
  );
}
