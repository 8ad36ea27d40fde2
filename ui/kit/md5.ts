// MD5 digests of content read a piece at a time, so that a large file is neither held whole in
// memory nor hashed in one go that would hold up the page.

import SparkMD5 from "spark-md5";

/** The lower-case hexadecimal MD5 of the pieces, in order. */
export async function md5OfPieces(pieces: AsyncIterable<ArrayBuffer>): Promise<string> {
  const hash = new SparkMD5.ArrayBuffer();
  for await (const piece of pieces) hash.append(piece);
  return hash.end();
}

const BLOB_SLICE_BYTES = 4 * 1024 * 1024;

/** A blob's content in slices. */
export async function* blobSlices(blob: Blob): AsyncGenerator<ArrayBuffer> {
  for (let at = 0; at < blob.size; at += BLOB_SLICE_BYTES) yield await blob.slice(at, at + BLOB_SLICE_BYTES).arrayBuffer();
}

/** What a stream delivers, as it arrives. */
export async function* streamPieces(stream: ReadableStream<Uint8Array>): AsyncGenerator<ArrayBuffer> {
  const reader = stream.getReader();
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      yield value.buffer.slice(value.byteOffset, value.byteOffset + value.byteLength) as ArrayBuffer;
    }
  } finally {
    await reader.cancel().catch(() => {});
  }
}
