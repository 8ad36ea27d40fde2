// The image node: its image, the stack of a multi-image result, the empty state that uploads, the
// saving overlay of an import, its menu and the full-window view on Alt+click.

import { useEffect, useMemo, useState } from "react";
import { canvasStore, closeMenu, pageMediaRegisters, useCanvasStore, useOpenMenu, usePendingMedia, type MediaRef, type NodeBodyProps } from "@/canvas";
import { useSettledNodeDetail } from "../../detail";
import { MediaNodeFrame, MediaSavingOverlay, useManifestVersion, useMediaFallbackTitle } from "../../frame";
import { hasImageFields, imageSlots, mainImagePatch, mediaRefOf, shownImages, type ShownImage } from "../model/imageData";
import { IMAGE_NODE_WIDTH } from "../model/imageNodeSize";
import { openImagePreview } from "../store/imagePreview";
import { copyImage, downloadImage, uploadNodeImage } from "../wiring/imageActions";
import { CanvasPicture } from "./CanvasPicture";
import { ImageNodeMenu } from "./ImageNodeMenu";
import { ImageGenerationPanel } from "./ImageGenerationPanel";
import { ImageStack } from "./ImageStack";
import { useNaturalSize, useNodeSizeWrite } from "./useMainImageSize";
import "./imageNode.css";

/** The main image as drawn: a new one takes over one animation frame after it changes. */
function useOneFrameLater(image: ShownImage | null): ShownImage | null {
  const [shown, setShown] = useState(image);
  const url = image?.url ?? null;
  useEffect(() => {
    const frame = requestAnimationFrame(() => setShown(image));
    return () => cancelAnimationFrame(frame);
    // Follows the address, not the object, which a new data object makes anew.
  }, [url]);
  return shown;
}

function EmptyState({ onUpload }: { onUpload: () => void }) {
  return (
    <div className="image-node__empty">
      <svg viewBox="0 0 24 24" width="36" height="36" aria-hidden="true">
        <path d="M3 5h18v14H3z M6 16l4-5 3 3.5 2-2 3 3.5z M15.5 9.5a1.5 1.5 0 1 0 0.01 0z" fill="currentColor" fillRule="evenodd" />
      </svg>
      <button type="button" className="image-node__upload nodrag" onClick={onUpload}>
        点击 · 上传图片
      </button>
    </div>
  );
}

export function ImageNodeBody({ id, data, selected }: NodeBodyProps) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const manifestVersion = useManifestVersion("image");
  const pending = usePendingMedia(id) !== null;
  const menuId = `image-node:${id}`;
  const menu = useOpenMenu(menuId);
  const fallbackTitle = useMediaFallbackTitle("image", data);

  const shown = useMemo(
    () => shownImages(data, (ref) => pageMediaRegisters.image.getUrl(workflowId, ref.md5)),
    // The addresses change with the manifest.
    [data.image, data.images, workflowId, manifestVersion],
  );
  const slots = useMemo(() => imageSlots(data, shown), [data, shown]);
  const main = pending ? null : (shown[0] ?? null);
  const drawnMain = useOneFrameLater(main);
  const [loaded, setLoaded] = useState<{ url: string; ok: boolean } | null>(null);
  const natural = useNaturalSize(main?.url ?? null);
  const detail = useSettledNodeDetail(id);
  const mainLoaded = main !== null && loaded?.url === main.url && loaded.ok;
  useNodeSizeWrite(id, mainLoaded ? natural : null);

  const width = typeof data.width === "number" && data.width > 0 ? data.width : IMAGE_NODE_WIDTH;
  const storedMain = mediaRefOf(data.image);
  const upload = async () => {
    if (await uploadNodeImage(workflowId, id)) closeMenu(menuId);
  };
  const picture = (image: ShownImage, index = 0) => (
    <CanvasPicture
      image={image}
      drawnWidth={width}
      naturalWidth={index === 0 ? natural?.width : undefined}
      detail={detail}
      className="image-node__picture"
      onLoad={index === 0 ? () => setLoaded({ url: image.url, ok: true }) : undefined}
      onError={index === 0 ? () => setLoaded({ url: image.url, ok: false }) : undefined}
    />
  );

  let body;
  if (main && (slots || shown.length > 1)) {
    body = (
      <ImageStack
        images={shown}
        slots={slots}
        layer={picture}
        onSetMain={(ref: MediaRef) => {
          const patch = mainImagePatch(data, ref);
          if (patch) canvasStore.getState().updateNodeData(id, patch);
        }}
        onDownload={(ref) => void downloadImage(workflowId, ref)}
      />
    );
  } else if (drawnMain && !(loaded?.url === drawnMain.url && !loaded.ok)) {
    body = picture(drawnMain);
  } else if (hasImageFields(data) || data.generating === true) {
    // While generating, the display over the body stands in for the upload prompt.
    body = <div className="image-node__blank" />;
  } else {
    body = <EmptyState onUpload={() => void upload()} />;
  }

  return (
    <MediaNodeFrame
      id={id}
      type="image"
      data={data}
      selected={selected}
      fallbackTitle={fallbackTitle}
      naturalSize={mainLoaded ? natural : null}
      menuId={menuId}
      panel={<ImageGenerationPanel id={id} data={data} />}
      onAltClick={main ? () => openImagePreview({ url: main.url, md5: main.ref.md5 }) : undefined}
    >
      {body}
      <MediaSavingOverlay nodeId={id} />
      {menu && (
        <ImageNodeMenu
          menuId={menuId}
          nodeId={id}
          x={menu.x}
          y={menu.y}
          generating={data.generating === true}
          onCopy={() => copyImage(workflowId, storedMain, data.label)}
          onReplace={() => void upload()}
          onDownload={() => void downloadImage(workflowId, storedMain)}
        />
      )}
    </MediaNodeFrame>
  );
}
