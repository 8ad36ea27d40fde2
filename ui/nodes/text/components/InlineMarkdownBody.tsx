// An inline text drawn as Markdown, block by block, only the blocks in view. Heights are estimated
// from the block metrics until the body has been scrolled once; drawn blocks are then measured in
// canvas units (their drawn height divided by the zoom). The blocks of a long text are rendered
// as they come into view, and the list is laid out again with their measured metrics before the
// frame is drawn.

import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { blockHeightEstimate, markdownBlocks, renderMarkdownBlocks } from "../../markdown";

export interface InlineMarkdownBodyProps {
  content: string;
  contentWidth: number;
  fontSize: number;
  zoom: () => number;
}

export function InlineMarkdownBody({ content, contentWidth, fontSize, zoom }: InlineMarkdownBodyProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const [scrolled, setScrolled] = useState(false);
  const blocks = useMemo(() => markdownBlocks(content), [content]);
  const layout = useMemo(() => ({ contentWidth, fontSize }), [contentWidth, fontSize]);
  // A new key function makes the list read every estimate again, keeping the sizes it measured.
  const [laidOutRevision, setLaidOutRevision] = useState(blocks.revision);
  const itemKey = useCallback((index: number) => index, [blocks, laidOutRevision]);

  const list = useVirtualizer({
    count: blocks.parts.length,
    getItemKey: itemKey,
    getScrollElement: () => scrollRef.current,
    estimateSize: (i) =>
      blockHeightEstimate(
        { tag: blocks.tags[i]!, emWidth: blocks.emWidths[i]!, breaks: blocks.breaks[i]!, minLines: blocks.minLines[i]!, itemWidths: blocks.itemWidths[i]! },
        layout,
      ),
    overscan: 0,
    measureElement: (element) => element.getBoundingClientRect().height / (zoom() || 1),
  });
  const items = list.getVirtualItems();
  if (items.length > 0) renderMarkdownBlocks(content, items[0]!.index, items[items.length - 1]!.index + 1);
  useLayoutEffect(() => {
    if (blocks.revision !== laidOutRevision) setLaidOutRevision(blocks.revision);
  });

  return (
    <div ref={scrollRef} className="text-node__scroll" onScroll={() => setScrolled(true)}>
      <div className="text-node__track" style={{ height: list.getTotalSize() }}>
        {items.map((item) => (
          <div
            key={item.key}
            ref={scrolled ? list.measureElement : undefined}
            data-index={item.index}
            data-block={item.index}
            className="text-node-vblock markdown-body"
            style={{ transform: `translateY(${item.start}px)` }}
            dangerouslySetInnerHTML={{ __html: blocks.parts[item.index]! }}
          />
        ))}
      </div>
    </div>
  );
}

/** Grey lines standing in for text while the node's detail is off. */
export function PlaceholderLines() {
  return (
    <div className="text-node__lines" aria-hidden="true">
      {[92, 78, 85, 60, 88, 70].map((width, i) => (
        <span key={i} style={{ width: `${width}%` }} />
      ))}
    </div>
  );
}
