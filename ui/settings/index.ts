// The settings area: the settings screen over the home or canvas view, what other parts of the page
// fill into it, and the runtime of the user's own models.
export { SettingsScreen } from "./components/SettingsScreen";
export type { SettingsScreenProps, SettingsTabId } from "./components/SettingsScreen";
export { fillSettingsSlots } from "./components/slots";
export type { AgentField, SettingsSlots } from "./components/slots";
export * from "./runtime";
