// An image's pixel size read from the first bytes of its file, so that the page need not load and
// decode the whole picture to lay out its node.

import type { PixelSize } from "./imageNodeSize";

/** What the head of a file says: a size, no size (a format that has none, such as an SVG without one), or too few bytes. */
export type HeaderSize = { size: PixelSize } | { size: null } | { more: true };

const NO_SIZE: HeaderSize = { size: null };
const MORE: HeaderSize = { more: true };

function sized(width: number, height: number): HeaderSize {
  return width > 0 && height > 0 ? { size: { width, height } } : NO_SIZE;
}

function ascii(bytes: Uint8Array, start: number, length: number): string {
  return String.fromCharCode(...bytes.subarray(start, start + length));
}

function png(view: DataView): HeaderSize {
  return view.byteLength < 24 ? MORE : sized(view.getUint32(16), view.getUint32(20));
}

function gif(view: DataView): HeaderSize {
  return view.byteLength < 10 ? MORE : sized(view.getUint16(6, true), view.getUint16(8, true));
}

function bmp(view: DataView): HeaderSize {
  if (view.byteLength < 26) return MORE;
  // A negative height marks rows stored top-down.
  return sized(Math.abs(view.getInt32(18, true)), Math.abs(view.getInt32(22, true)));
}

function webp(bytes: Uint8Array, view: DataView): HeaderSize {
  if (view.byteLength < 30) return MORE;
  const chunk = ascii(bytes, 12, 4);
  if (chunk === "VP8 ") return sized(view.getUint16(26, true) & 0x3fff, view.getUint16(28, true) & 0x3fff);
  if (chunk === "VP8L") {
    const bits = view.getUint32(21, true);
    return sized((bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
  }
  if (chunk === "VP8X") {
    const width = 1 + (bytes[24]! | (bytes[25]! << 8) | (bytes[26]! << 16));
    const height = 1 + (bytes[27]! | (bytes[28]! << 8) | (bytes[29]! << 16));
    return sized(width, height);
  }
  return NO_SIZE;
}

/** Start-of-frame markers carry the size; DHT (C4), JPG (C8) and DAC (CC) share the range but do not. */
function isFrameMarker(marker: number): boolean {
  return marker >= 0xc0 && marker <= 0xcf && marker !== 0xc4 && marker !== 0xc8 && marker !== 0xcc;
}

function jpeg(bytes: Uint8Array, view: DataView): HeaderSize {
  let offset = 2;
  while (offset + 4 <= bytes.length) {
    if (bytes[offset] !== 0xff) return NO_SIZE;
    const marker = bytes[offset + 1]!;
    if (marker === 0xff) {
      offset += 1;
      continue;
    }
    if (marker === 0xd8 || (marker >= 0xd0 && marker <= 0xd7) || marker === 0x01) {
      offset += 2;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return NO_SIZE;
    if (isFrameMarker(marker)) return offset + 9 <= bytes.length ? sized(view.getUint16(offset + 7), view.getUint16(offset + 5)) : MORE;
    offset += 2 + view.getUint16(offset + 2);
  }
  return MORE;
}

/** A length in CSS pixels: a plain number or one in px; anything relative or absent has none. */
function svgLength(value: string | undefined): number {
  const match = value?.trim().match(/^(\d+(?:\.\d+)?|\.\d+)(px)?$/);
  return match ? Number(match[1]) : Number.NaN;
}

function svg(bytes: Uint8Array): HeaderSize {
  const text = new TextDecoder().decode(bytes);
  const tag = text.match(/<svg\b[^>]*>/i)?.[0];
  if (!tag) return bytes.length < 4096 ? NO_SIZE : MORE;
  const attribute = (name: string) => tag.match(new RegExp(`\\s${name}\\s*=\\s*["']([^"']*)["']`, "i"))?.[1];
  const width = svgLength(attribute("width"));
  const height = svgLength(attribute("height"));
  return Number.isFinite(width) && Number.isFinite(height) ? sized(width, height) : NO_SIZE;
}

/** The size the head of an image file states, by its signature (the stored extension may be wrong). */
export function headerSize(bytes: Uint8Array, complete: boolean): HeaderSize {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const answer = (() => {
    if (bytes.length < 4) return MORE;
    if (bytes[0] === 0x89 && ascii(bytes, 1, 3) === "PNG") return png(view);
    if (bytes[0] === 0xff && bytes[1] === 0xd8) return jpeg(bytes, view);
    if (ascii(bytes, 0, 3) === "GIF") return gif(view);
    if (ascii(bytes, 0, 2) === "BM") return bmp(view);
    if (ascii(bytes, 0, 4) === "RIFF") return bytes.length < 16 ? MORE : ascii(bytes, 8, 4) === "WEBP" ? webp(bytes, view) : NO_SIZE;
    return svg(bytes);
  })();
  // Nothing more will come: a file cut short has no size to tell.
  return complete && "more" in answer ? NO_SIZE : answer;
}
