// Generation panels of the media nodes.
export * from "./prompt";
