import { isDesktop } from "./bridge";

/** A stored file's path as an address the web view may load; a plain browser uses the path itself. */
export function assetUrl(path: string): string {
  return isDesktop() ? `asset://localhost/${encodeURIComponent(path)}` : path;
}
