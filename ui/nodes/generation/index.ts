// Generation in the media nodes: the shared panel pieces, the prompt field with its references, and
// the translation.
export * from "./panel";
export * from "./prompt";
