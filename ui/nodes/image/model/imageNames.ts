// The names an image node gives: its label after an upload, a downloaded file's proposed name.

/** The label trimmed, else the stored name without its extension, else "image." and the extension. */
export function uploadedLabel(label: unknown, storedName: string, ext: string): string {
  const trimmed = typeof label === "string" ? label.trim() : "";
  return trimmed || storedName || `image.${ext}`;
}

/** The stored file's name with its extension, else "image." and the extension ("png" when none). */
export function downloadName(storedName: string | null | undefined, ext: string): string {
  return storedName || `image.${ext || "png"}`;
}
