// Several images of one node: stacked layers with the main image in front, which a stack of two or
// four expands into a grid of its results (failed ones included) to download or choose the main one.

import { useEffect, useRef, useState, type ReactNode } from "react";
import type { MediaRef } from "@/canvas";
import { pushEscapeHandler, useDismissOnOutsidePress } from "@/widgets";
import type { ImageSlot, ShownImage } from "../model/imageData";
import { canExpand, cellPlacement, stackLayer } from "../model/stackLayout";

export interface ImageStackProps {
  images: readonly ShownImage[];
  slots: readonly ImageSlot[] | null;
  /** Draws a collapsed layer's picture (the canvas's thumbnail); layer 0 is the main image. */
  layer: (image: ShownImage, index: number) => ReactNode;
  onSetMain: (ref: MediaRef) => void;
  onDownload: (ref: MediaRef) => void;
}

function Collapsed({ images, cells, layer, onExpand }: { images: readonly ShownImage[]; cells: number; layer: ImageStackProps["layer"]; onExpand: () => void }) {
  // Drawn back to front, so the main image lies on top.
  const layers = images.map((image, index) => ({ image, index })).reverse();
  return (
    <div className="image-stack">
      {layers.map(({ image, index }) => {
        const place = stackLayer(index);
        return (
          <div
            key={image.ref.md5 + index}
            className="image-stack__layer"
            data-layer={index}
            style={{
              left: `${place.leftPercent}%`,
              top: `${place.topPercent}%`,
              transform: `scale(${place.scale}) rotate(${place.rotateDeg}deg)`,
              zIndex: images.length - index,
            }}
          >
            {layer(image, index)}
            {index === 0 && canExpand(cells) && (
              <button type="button" className="image-stack__expand nodrag" aria-label={`展开 ${cells} 张图片`} onClick={onExpand}>
                {`${cells}张`}
              </button>
            )}
          </div>
        );
      })}
    </div>
  );
}

interface ExpandedProps {
  cells: readonly ImageSlot[];
  onCollapse: () => void;
  onSetMain: (ref: MediaRef) => void;
  onDownload: (ref: MediaRef) => void;
}

function Expanded({ cells, onCollapse, onSetMain, onDownload }: ExpandedProps) {
  const ref = useRef<HTMLDivElement>(null);
  useDismissOnOutsidePress([ref], onCollapse, true);
  useEffect(() => pushEscapeHandler(() => onCollapse()), [onCollapse]);
  const count = cells.length as 2 | 4;
  return (
    <div ref={ref} className={`image-stack-grid image-stack-grid--${count} nodrag nowheel`} role="group" aria-label="全部图片">
      {cells.map((cell, index) => {
        const place = cellPlacement(count, index);
        return (
          <div key={index} className="image-stack-grid__cell" data-cell={index} style={{ gridColumn: place.column, gridRow: place.row }}>
            {cell.failed ? (
              <div className="image-stack-grid__failed">生成失败</div>
            ) : (
              <>
                <img src={cell.image.url} alt="" draggable={false} />
                <div className="image-stack-grid__actions">
                  <button type="button" onClick={() => onDownload(cell.image.ref)}>
                    下载
                  </button>
                  {index === 0 ? (
                    <button type="button" onClick={onCollapse}>
                      收起
                    </button>
                  ) : (
                    <button type="button" onClick={() => onSetMain(cell.image.ref)}>
                      设为主图
                    </button>
                  )}
                </div>
              </>
            )}
          </div>
        );
      })}
    </div>
  );
}

export function ImageStack({ images, slots, layer, onSetMain, onDownload }: ImageStackProps) {
  const cells: readonly ImageSlot[] = slots ?? images.map((image) => ({ failed: false, image }));
  const [expanded, setExpanded] = useState(false);
  const expandable = canExpand(cells.length);
  const collapse = useRef(() => setExpanded(false)).current;
  return (
    <div className={`image-stack-host${expanded && expandable ? " is-expanded" : ""}`}>
      {expanded && expandable ? (
        <Expanded cells={cells} onCollapse={collapse} onSetMain={onSetMain} onDownload={onDownload} />
      ) : (
        <Collapsed images={images} cells={cells.length} layer={layer} onExpand={() => setExpanded(true)} />
      )}
    </div>
  );
}
