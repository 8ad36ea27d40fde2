// The natural size of a stored image, learnt from the head of its file through a Range request on
// the asset address (the shell's asset protocol answers ranges), without decoding the picture; only
// where the head does not tell is the file loaded for it.

import { readHead } from "@/native";
import { headerSize, type HeaderSize } from "../model/imageHeader";
import type { PixelSize } from "../model/imageNodeSize";

/** Most headers sit in the first 64 KiB; a JPEG behind a large EXIF block may need up to 1 MiB. */
const HEAD_BYTES = [64 * 1024, 1024 * 1024];

/**
 * The size the file's head tells: undefined when it lies beyond the bytes read (a JPEG whose ICC or
 * XMP blocks come first); throws when the file cannot be read.
 */
export async function readHeaderSize(url: string): Promise<PixelSize | null | undefined> {
  for (const length of HEAD_BYTES) {
    const { bytes, complete } = await readHead(url, length);
    const answer: HeaderSize = headerSize(bytes, complete);
    if (!("more" in answer)) return answer.size;
  }
  return undefined;
}

/**
 * Where the head does not tell: the size the web view learns while loading the file, which is the
 * picture as it draws it (a JPEG turned by its EXIF orientation).
 */
function sizeByLoading(url: string): Promise<PixelSize | null> {
  return new Promise((resolve) => {
    const image = new Image();
    image.onload = () => resolve({ width: image.naturalWidth, height: image.naturalHeight });
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

const known = new Map<string, Promise<PixelSize | null>>();

/** The image's natural size, once per address; null when it has none (an SVG without a size) or cannot be read. */
export function naturalSizeOf(url: string): Promise<PixelSize | null> {
  let size = known.get(url);
  if (!size) {
    size = readHeaderSize(url).then(
      (told) => (told === undefined ? sizeByLoading(url) : told),
      () => sizeByLoading(url),
    );
    known.set(url, size);
  }
  return size;
}
