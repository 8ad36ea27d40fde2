// Images and videos in blocks of four tiles; image blocks expand the tile hovered long enough.

import { useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { blockLayout, cutIntoBlocks, DEFAULT_BLOCK_WIDTH } from "../model/blockLayout";
import { HoverExpansion } from "../model/hoverExpansion";
import type { LibraryItem } from "../model/libraryItems";
import { ImageTile } from "./ImageTile";
import { VideoTile } from "./VideoTile";

export function MediaGrid({ items }: { items: LibraryItem[] }) {
  const blocks = useMemo(() => cutIntoBlocks(items), [items]);
  const { ref, width } = useMeasuredWidth(DEFAULT_BLOCK_WIDTH);
  return (
    <div className="asset-grid" ref={ref}>
      {blocks.map((block) => (
        <GridBlock key={block.map((item) => item.entry.md5).join()} items={block} width={width} />
      ))}
    </div>
  );
}

function GridBlock({ items, width }: { items: LibraryItem[]; width: number }) {
  const [expanded, setExpanded] = useState<number | null>(null);
  const expansion = useMemo(() => new HoverExpansion(setExpanded), []);
  useEffect(() => () => expansion.collapse(), [expansion]);
  const expands = items[0]?.kind === "image";
  const layout = blockLayout(items.length, width, expands ? expanded : null);
  return (
    <div className="asset-block" style={{ height: layout.height }} onPointerLeave={() => expansion.collapse()}>
      {items.map((item, index) => {
        const rect = layout.tiles[index]!;
        let tile: ReactNode;
        if (item.kind === "image") tile = <ImageTile item={item} onDragStart={() => expansion.collapse()} />;
        else tile = <VideoTile item={item} />;
        return (
          <div
            key={item.entry.md5}
            className={index === expanded && expands ? "asset-block__cell asset-block__cell--expanded" : "asset-block__cell"}
            style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height }}
            onPointerEnter={expands ? () => expansion.enterTile(index) : undefined}
            onPointerLeave={expands ? () => expansion.leaveTile(index) : undefined}
          >
            {tile}
          </div>
        );
      })}
    </div>
  );
}

/** The element's inner width as laid out; the fallback until measured. */
function useMeasuredWidth(fallback: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(fallback);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => {
      if (element.clientWidth > 0) setWidth(element.clientWidth);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);
  return { ref, width };
}
