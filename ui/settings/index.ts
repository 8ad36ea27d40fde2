// The settings area: the settings screen, the user's own models and their runtime.
export * from "./runtime";
