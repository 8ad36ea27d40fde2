// What a reference is sent as: its file as a data address, or a placeholder of its kind when it
// has no readable file. Files above the cap are refused, since the whole file would sit in memory
// as text and then travel in one request.

export type ReferenceMediaKind = "image" | "video" | "audio";

export const REFERENCE_SIZE_CAP = 64 * 1024 * 1024;

const TRANSPARENT_PNG =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";

export const REFERENCE_PLACEHOLDERS: Readonly<Record<ReferenceMediaKind, string>> = {
  image: TRANSPARENT_PNG,
  video: "data:video/mp4;base64,",
  audio: "data:audio/mpeg;base64,",
};

/** The type of a file whose response names none. */
export const DEFAULT_CONTENT_TYPES: Readonly<Record<ReferenceMediaKind, string>> = {
  image: "image/png",
  video: "video/mp4",
  audio: "audio/mpeg",
};

export class ReferenceTooLargeError extends Error {
  constructor(label: string) {
    super(`参考素材 @${label} 大于 64 MB，无法随生成请求发送，请换用更小的文件`);
    this.name = "ReferenceTooLargeError";
  }
}

export const isAboveCap = (size: number | null | undefined): boolean =>
  typeof size === "number" && Number.isFinite(size) && size > REFERENCE_SIZE_CAP;
