// The starts of text files already read for previews; the oldest entry goes first.

export const TEXT_PREVIEW_CACHE_SIZE = 64;

export interface TextPreviewCache {
  get(key: string): string | undefined;
  set(key: string, text: string): void;
}

export function createTextPreviewCache(size = TEXT_PREVIEW_CACHE_SIZE): TextPreviewCache {
  const entries = new Map<string, string>();
  return {
    get: (key) => entries.get(key),
    set(key, text) {
      entries.delete(key);
      entries.set(key, text);
      if (entries.size > size) entries.delete(entries.keys().next().value!);
    },
  };
}
