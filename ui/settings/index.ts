// The settings screen over the home or canvas view, and what other parts of the page fill into it.
export { SettingsScreen } from "./components/SettingsScreen";
export type { SettingsScreenProps, SettingsTabId } from "./components/SettingsScreen";
export { fillSettingsSlots } from "./components/slots";
export type { AgentField, SettingsSlots } from "./components/slots";
