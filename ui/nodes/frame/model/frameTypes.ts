export type MediaFrameType = "image" | "video" | "audio" | "group";
