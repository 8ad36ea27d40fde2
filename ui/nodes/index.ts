// Node kinds. The kind table (./kinds) is free of React and is also imported directly by the
// canvas model and the native command client.
export * from "./kinds";
export * from "./markdown";
export * from "./largeText";
export * from "./detail";
export * from "./text";
export * from "./preview";
export * from "./frame";
export * from "./player";
export * from "./video";
export * from "./image";
export * from "./audio";
export * from "./group";
export * from "./generation";
