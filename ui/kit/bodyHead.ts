// A response body read no further than a bound: what a peer sends past it is never taken in, so an
// answer of megabytes (or one that never ends) costs the page no more than the bound.

export interface BodyHead {
  /** The body's text, or its start when it runs past the bound. */
  text: string;
  /** The whole body was read. */
  complete: boolean;
}

/**
 * Hands each chunk of the body to `take`, the one that crosses the bound cut at it, and stops there.
 * Answers whether the whole body was read.
 */
async function readChunks(response: Response, maxBytes: number, take: (chunk: Uint8Array) => void): Promise<boolean> {
  if (response.body === null) return true;
  const reader = response.body.getReader();
  let bytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) return true;
    if (bytes + value.byteLength > maxBytes) {
      take(value.subarray(0, maxBytes - bytes));
      void reader.cancel().catch(() => {});
      return false;
    }
    bytes += value.byteLength;
    take(value);
  }
}

export async function readBodyHead(response: Response, maxBytes: number): Promise<BodyHead> {
  const decoder = new TextDecoder();
  const parts: string[] = [];
  const complete = await readChunks(response, maxBytes, (chunk) => parts.push(decoder.decode(chunk, { stream: true })));
  // A character the bound cut through is left out rather than shown as a replacement.
  if (complete) parts.push(decoder.decode());
  return { text: parts.join(""), complete };
}

/** The length the answer announces for its body, when it names one. */
function announcedLength(response: Response): number | null {
  const value = response.headers.get("content-length")?.trim();
  return value && /^\d+$/.test(value) ? Number(value) : null;
}

/**
 * The body's bytes, or null when it runs past the bound. An answer that announces more is refused
 * before any of its body is read.
 */
export async function readBodyBytes(response: Response, maxBytes: number): Promise<Uint8Array | null> {
  if ((announcedLength(response) ?? 0) > maxBytes) {
    void response.body?.cancel().catch(() => {});
    return null;
  }
  const chunks: Uint8Array[] = [];
  if (!(await readChunks(response, maxBytes, (chunk) => chunks.push(chunk)))) return null;
  const bytes = new Uint8Array(chunks.reduce((sum, chunk) => sum + chunk.byteLength, 0));
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return bytes;
}
