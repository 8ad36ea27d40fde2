// The natural size of a stored image, learnt from the head of its file through a Range request on
// the asset address (the shell's asset protocol answers ranges), never by decoding the picture.

import { readHead } from "@/native";
import { headerSize, type HeaderSize } from "../model/imageHeader";
import type { PixelSize } from "../model/imageNodeSize";

/** Most headers sit in the first 64 KiB; a JPEG behind a large EXIF block may need up to 1 MiB. */
const HEAD_BYTES = [64 * 1024, 1024 * 1024];

/** The size the file's head tells; throws when the file cannot be read. */
export async function readHeaderSize(url: string): Promise<PixelSize | null> {
  let answer: HeaderSize = { more: true };
  for (const length of HEAD_BYTES) {
    const { bytes, complete } = await readHead(url, length);
    answer = headerSize(bytes, complete);
    if (!("more" in answer)) return answer.size;
  }
  return null;
}

/** Where the head cannot be read: the size the web view learns while loading the file. */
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
    size = readHeaderSize(url).catch(() => sizeByLoading(url));
    known.set(url, size);
  }
  return size;
}
