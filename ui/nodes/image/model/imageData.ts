// The images an image node shows: its main image, the results of a generation and their slots.

import type { MediaRef } from "@/canvas";

export interface ImageFields {
  image?: unknown;
  images?: unknown;
  imageSlots?: unknown;
  [key: string]: unknown;
}

export interface ShownImage {
  ref: MediaRef;
  url: string;
}

/** A slot of a multi-image result: an image, or a result that failed. */
export type ImageSlot = { failed: false; image: ShownImage } | { failed: true };

export function mediaRefOf(value: unknown): MediaRef | null {
  if (typeof value !== "object" || value === null) return null;
  const { md5, ext } = value as { md5?: unknown; ext?: unknown };
  return typeof md5 === "string" && md5 !== "" ? { md5, ext: typeof ext === "string" ? ext : "" } : null;
}

/** A GIF may hold an animation, of which its thumbnail keeps the first frame only. */
export function mayAnimate(ref: MediaRef): boolean {
  return ref.ext.toLowerCase() === "gif";
}

/** `images` when it holds entries, else the main image alone, else nothing. */
export function imageEntries(data: ImageFields): unknown[] {
  if (Array.isArray(data.images) && data.images.length > 0) return data.images;
  return data.image != null ? [data.image] : [];
}

/** The node names image files (whether or not they are stored). */
export function hasImageFields(data: ImageFields): boolean {
  return imageEntries(data).length > 0;
}

/** The entries that resolve to a stored file's address, in order. */
export function shownImages(data: ImageFields, urlOf: (ref: MediaRef) => string | null): ShownImage[] {
  return imageEntries(data).flatMap((entry) => {
    const ref = mediaRefOf(entry);
    const url = ref && urlOf(ref);
    return ref && url ? [{ ref, url }] : [];
  });
}

function failedPositions(total: number, failed: unknown): Set<number> {
  if (!Array.isArray(failed)) return new Set();
  return new Set(failed.filter((position): position is number => Number.isInteger(position) && position >= 0 && position < total));
}

/** The slots of a partly failed generation, or null when the node has none (or they do not add up). */
export function imageSlots(data: ImageFields, shown: readonly ShownImage[]): ImageSlot[] | null {
  const slots = data.imageSlots as { total?: unknown; failed?: unknown } | null | undefined;
  const total = slots?.total;
  if (total !== 2 && total !== 4) return null;
  const failed = failedPositions(total, slots?.failed);
  const entries = imageEntries(data).length;
  if (failed.size === 0 || entries + failed.size !== total || shown.length !== entries) return null;
  const images = shown[Symbol.iterator]();
  return Array.from({ length: total }, (_, position): ImageSlot => (failed.has(position) ? { failed: true } : { failed: false, image: images.next().value! }));
}

/** The data that makes the chosen image the main one (the others keep their order); null when it is already. */
export function mainImagePatch(data: ImageFields, chosen: MediaRef): { image: unknown; images: unknown[] } | null {
  const images = imageEntries(data);
  const index = images.findIndex((entry) => mediaRefOf(entry)?.md5 === chosen.md5);
  if (index <= 0) return null;
  const entry = images[index];
  return { image: entry, images: [entry, ...images.filter((_, i) => i !== index)] };
}
