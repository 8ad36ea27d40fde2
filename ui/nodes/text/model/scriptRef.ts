import { mediaRefOf } from "@/canvas";

/** The stored file a text node's data names, or null for an inline text. */
export const scriptRefOf = mediaRefOf;
