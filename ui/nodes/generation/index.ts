// Generation in the media nodes: the shared panel pieces, the prompt and references, and the flows.
export * from "./prompt";
