// An image tile: its thumbnail once near the visible area, the stored image when none can be had,
// and a placeholder until the picture has loaded.

import { useEffect, useRef, useState } from "react";
import type { LibraryItem } from "../model/libraryItems";
import { useLibrary } from "./libraryContext";
import { useNearViewport } from "./nearViewport";
import { useItemGestures } from "./useItemGestures";

export function ImageTile({ item, onDragStart }: { item: LibraryItem; onDragStart: () => void }) {
  const { services, workflowId } = useLibrary();
  const ref = useRef<HTMLDivElement>(null);
  const near = useNearViewport(ref);
  const [src, setSrc] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  const { md5, ext } = item.entry;

  useEffect(() => {
    if (!near) return;
    let current = true;
    const show = (url: string | null) => {
      if (current) setSrc(url ?? item.url);
    };
    services.thumbnail(workflowId, md5, ext).then(show, () => show(null));
    return () => {
      current = false;
    };
  }, [near, services, workflowId, md5, ext, item.url]);

  return (
    <div ref={ref} className="asset-tile" title={item.name} {...useItemGestures(item, onDragStart)}>
      {src !== null && (
        <img
          className="asset-tile__media"
          src={src}
          alt={item.name}
          draggable={false}
          onLoad={() => setLoaded(true)}
          onError={() => {
            if (src !== item.url) setSrc(item.url);
          }}
        />
      )}
      {!loaded && <div className="asset-tile__placeholder" aria-hidden="true" />}
    </div>
  );
}
