// A response body read no further than a bound: what a peer sends past it is never taken in, so an
// answer of megabytes (or one that never ends) costs the page no more than the bound.

export interface BodyHead {
  /** The body's text, or its start when it runs past the bound. */
  text: string;
  /** The whole body was read. */
  complete: boolean;
}

export async function readBodyHead(response: Response, maxBytes: number): Promise<BodyHead> {
  if (response.body === null) return { text: "", complete: true };
  const reader = response.body.getReader();
  const decoder = new TextDecoder();
  const parts: string[] = [];
  let bytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (bytes + value.byteLength > maxBytes) {
      parts.push(decoder.decode(value.subarray(0, maxBytes - bytes)));
      void reader.cancel().catch(() => {});
      return { text: parts.join(""), complete: false };
    }
    bytes += value.byteLength;
    parts.push(decoder.decode(value, { stream: true }));
  }
  parts.push(decoder.decode());
  return { text: parts.join(""), complete: true };
}
