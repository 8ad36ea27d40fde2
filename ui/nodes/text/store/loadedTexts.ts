// The last whole text each text node read or wrote, with the MD5 it belongs to, so that committing
// an unchanged text or editing again reads nothing.

export interface LoadedText {
  md5: string;
  text: string;
}

const loaded = new Map<string, LoadedText>();

export function loadedTextOf(nodeId: string, md5: string): string | null {
  const entry = loaded.get(nodeId);
  return entry && entry.md5 === md5 ? entry.text : null;
}

export function rememberLoadedText(nodeId: string, md5: string, text: string): void {
  loaded.set(nodeId, { md5, text });
}

export function forgetLoadedText(nodeId: string): void {
  loaded.delete(nodeId);
}
