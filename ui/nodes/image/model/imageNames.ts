// The label an image node gives itself after an upload.

/** The label trimmed, else the stored name without its extension, else "image." and the extension. */
export function uploadedLabel(label: unknown, storedName: string, ext: string): string {
  const trimmed = typeof label === "string" ? label.trim() : "";
  return trimmed || storedName || `image.${ext}`;
}

