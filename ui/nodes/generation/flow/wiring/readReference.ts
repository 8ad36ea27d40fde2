// Reads a reference's stored file into a data address for a generation request.

import {
  DEFAULT_CONTENT_TYPES,
  isAboveCap,
  REFERENCE_PLACEHOLDERS,
  ReferenceTooLargeError,
  type ReferenceMediaKind,
} from "../model/referenceData";

export interface ReferenceFile {
  label: string;
  kind: ReferenceMediaKind;
  /** The stored file's address; null when the node has no stored file. */
  url: string | null;
  /** The size the workflow recorded for the file, when it knows one. */
  size?: number | null;
}

type Fetcher = (url: string) => Promise<Response>;

function dataAddressOf(blob: Blob, type: string): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error("读取参考素材失败"));
    reader.readAsDataURL(new Blob([blob], { type }));
  });
}

async function fetched(url: string, fetcher: Fetcher): Promise<Response | null> {
  try {
    const response = await fetcher(url);
    return response.ok ? response : null;
  } catch {
    return null;
  }
}

/**
 * The file as a data address typed from the response (else the kind's default type). A missing or
 * unreadable file gives the kind's placeholder; a file above the cap is refused before its body is read.
 */
export async function readReferenceData(file: ReferenceFile, fetcher: Fetcher = (url) => fetch(url)): Promise<string> {
  const placeholder = REFERENCE_PLACEHOLDERS[file.kind];
  if (file.url === null) return placeholder;
  if (isAboveCap(file.size)) throw new ReferenceTooLargeError(file.label);
  const response = await fetched(file.url, fetcher);
  if (response === null) return placeholder;
  if (isAboveCap(Number(response.headers.get("content-length")))) {
    void response.body?.cancel().catch(() => {});
    throw new ReferenceTooLargeError(file.label);
  }
  const blob = await response.blob().catch(() => null);
  if (blob === null) return placeholder;
  // A response without a length is measured once it is in, before it is turned into text.
  if (isAboveCap(blob.size)) throw new ReferenceTooLargeError(file.label);
  return dataAddressOf(blob, blob.type || DEFAULT_CONTENT_TYPES[file.kind]).catch(() => placeholder);
}
