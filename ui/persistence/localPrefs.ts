// Values kept in the web view's local storage (per origin, shared by all windows). Earlier versions'
// keys are read when the present key is absent, never written or removed. Any storage failure
// gives the default.

export const MODEL_META_CACHE_KEY = "model-meta-cache.v1";
export const FONT_SIZE_KEY = "parvel2.fullscreenPreviewFontSize";
export const ALIGN_KEY = "parvel2.fullscreenPreviewAlign";
const LEGACY_FONT_SIZE_KEY = "aiparvel.fullscreenPreviewFontSize";
const LEGACY_ALIGN_KEY = "aiparvel.fullscreenPreviewAlign";

export const MODEL_META_CACHE_LIMIT = 300;
export const DEFAULT_PREVIEW_FONT_SIZE = 15;
const MIN_PREVIEW_FONT_SIZE = 4;
const MAX_PREVIEW_FONT_SIZE = 60;

export type PreviewAlign = "left" | "center" | "right";
const ALIGNS: readonly PreviewAlign[] = ["left", "center", "right"];

export interface ModelMeta {
  name: string;
  // Its shape is the reader's concern.
  logo: unknown;
  at: number;
}

function readItem(key: string, legacyKey?: string): string | null {
  try {
    const value = localStorage.getItem(key);
    if (value !== null || legacyKey === undefined) return value;
    return localStorage.getItem(legacyKey);
  } catch {
    return null;
  }
}

function writeItem(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // Storage full or unavailable: the value lives until the page closes.
  }
}

export function readModelMetaCache(): Record<string, ModelMeta> {
  try {
    const parsed: unknown = JSON.parse(readItem(MODEL_META_CACHE_KEY) ?? "{}");
    return typeof parsed === "object" && parsed !== null && !Array.isArray(parsed) ? (parsed as Record<string, ModelMeta>) : {};
  } catch {
    return {};
  }
}

/** Stores the cache, keeping the 300 entries with the newest `at`. */
export function writeModelMetaCache(cache: Record<string, ModelMeta>): void {
  const entries = Object.entries(cache);
  const kept =
    entries.length <= MODEL_META_CACHE_LIMIT
      ? entries
      : [...entries].sort(([, a], [, b]) => (b.at ?? 0) - (a.at ?? 0)).slice(0, MODEL_META_CACHE_LIMIT);
  writeItem(MODEL_META_CACHE_KEY, JSON.stringify(Object.fromEntries(kept)));
}

function clampFontSize(value: number): number {
  return Math.min(MAX_PREVIEW_FONT_SIZE, Math.max(MIN_PREVIEW_FONT_SIZE, Math.round(value)));
}

export function readPreviewFontSize(): number {
  const text = readItem(FONT_SIZE_KEY, LEGACY_FONT_SIZE_KEY);
  const value = text === null || text.trim() === "" ? Number.NaN : Number(text);
  return Number.isFinite(value) ? clampFontSize(value) : DEFAULT_PREVIEW_FONT_SIZE;
}

export function writePreviewFontSize(size: number): void {
  const value = Number.isFinite(size) ? clampFontSize(size) : DEFAULT_PREVIEW_FONT_SIZE;
  writeItem(FONT_SIZE_KEY, String(value));
}

export function readPreviewAlign(): PreviewAlign {
  const text = readItem(ALIGN_KEY, LEGACY_ALIGN_KEY);
  return ALIGNS.includes(text as PreviewAlign) ? (text as PreviewAlign) : "left";
}

export function writePreviewAlign(align: PreviewAlign): void {
  writeItem(ALIGN_KEY, ALIGNS.includes(align) ? align : "left");
}
