import { isDesktop } from "./bridge";

/** A stored file's path as an address the web view may load; a plain browser uses the path itself. */
export function assetUrl(path: string): string {
  return isDesktop() ? `asset://localhost/${encodeURIComponent(path)}` : path;
}

/**
 * Up to `length` bytes from the start of the file at `url`, through a Range request (the asset
 * protocol answers ranges); `complete` when they are the whole file.
 */
export async function readHead(url: string, length: number): Promise<{ bytes: Uint8Array; complete: boolean }> {
  try {
    return await readHeadBytes(url, length);
  } catch (error) {
    throw error instanceof Error ? error.message : String(error);
  }
}

async function readHeadBytes(url: string, length: number): Promise<{ bytes: Uint8Array; complete: boolean }> {
  const response = await fetch(url, { headers: { Range: `bytes=0-${length - 1}` } });
  if (!response.ok) throw `读取文件失败: ${response.status}`;
  // A server that ignores the range sends the whole file: read only as much as asked for.
  const reader = response.body?.getReader();
  if (!reader) {
    const bytes = new Uint8Array(await response.arrayBuffer());
    return { bytes: bytes.subarray(0, length), complete: bytes.length <= length };
  }
  const parts: Uint8Array[] = [];
  let read = 0;
  let done = false;
  while (read < length) {
    const chunk = await reader.read();
    if (chunk.done) {
      done = true;
      break;
    }
    parts.push(chunk.value);
    read += chunk.value.length;
  }
  if (!done) void reader.cancel();
  const bytes = new Uint8Array(read);
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return { bytes: bytes.subarray(0, length), complete: done && read < length };
}
