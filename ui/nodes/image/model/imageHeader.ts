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

/**
 * The EXIF orientation an APP1 segment at `start` states: undefined when it is no EXIF block (XMP
 * shares the marker) or names none, null when the bytes read end before its first directory does.
 */
function exifOrientation(bytes: Uint8Array, view: DataView, start: number): number | null | undefined {
  const end = start + 2 + view.getUint16(start + 2);
  const tiff = start + 10;
  const within = (last: number) => (last > end ? "outside" : last > bytes.length ? "unread" : "read");
  const header = within(tiff + 8);
  if (header !== "read") return header === "unread" ? null : undefined;
  if (ascii(bytes, start + 4, 6) !== "Exif\0\0") return undefined;
  const order = ascii(bytes, tiff, 2);
  if (order !== "II" && order !== "MM") return undefined;
  const little = order === "II";
  const directory = tiff + view.getUint32(tiff + 4, little);
  const count = within(directory + 2) === "read" ? view.getUint16(directory, little) : 0;
  for (let i = 0; i < count; i += 1) {
    const entry = directory + 2 + 12 * i;
    const place = within(entry + 12);
    if (place !== "read") return place === "unread" ? null : undefined;
    if (view.getUint16(entry, little) === 0x0112) return view.getUint16(entry + 8, little);
  }
  return within(directory + 2) === "unread" ? null : undefined;
}

/** Orientations 5 to 8 turn the picture a quarter (mirrored or not): its width is stored as its height. */
function turnedAQuarter(orientation: number): boolean {
  return orientation >= 5 && orientation <= 8;
}

function jpeg(bytes: Uint8Array, view: DataView): HeaderSize {
  let offset = 2;
  // Phone cameras store the sensor's frame and a tag saying how to turn it; the web view draws it turned.
  let orientation = 1;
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
    if (isFrameMarker(marker)) {
      if (offset + 9 > bytes.length) return MORE;
      const width = view.getUint16(offset + 7);
      const height = view.getUint16(offset + 5);
      return turnedAQuarter(orientation) ? sized(height, width) : sized(width, height);
    }
    if (marker === 0xe1) {
      const stated = exifOrientation(bytes, view, offset);
      if (stated === null) return MORE;
      orientation = stated ?? orientation;
    }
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
