// An inline text drawn as Markdown, block by block, only the blocks in view. Heights are estimated
// from the block metrics until the body has been scrolled once (pictures and <details> blocks, which
// their text cannot size, are measured at once); drawn blocks are measured in canvas units (their
// drawn height divided by the zoom).

import { useMemo } from "react";
import { MarkdownBlockList, type BlockPosition, type DetailsChoices } from "../../markdown";

export interface InlineMarkdownBodyProps {
  content: string;
  contentWidth: number;
  fontSize: number;
  zoom: () => number;
  initialPosition?: BlockPosition | null;
  onPositionChange?: (position: BlockPosition) => void;
  detailsChoices?: DetailsChoices;
}

const CLASS_NAMES = { scroll: "text-node__scroll", track: "text-node__track", block: "text-node-vblock markdown-body" };

export function InlineMarkdownBody({ content, contentWidth, fontSize, zoom, initialPosition, onPositionChange, detailsChoices }: InlineMarkdownBodyProps) {
  const layout = useMemo(() => ({ contentWidth, fontSize }), [contentWidth, fontSize]);
  return (
    <MarkdownBlockList
      content={content}
      layout={layout}
      classNames={CLASS_NAMES}
      measure={(element) => element.getBoundingClientRect().height / (zoom() || 1)}
      measureAfterScroll
      initialPosition={initialPosition}
      onPositionChange={onPositionChange}
      detailsChoices={detailsChoices}
    />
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
