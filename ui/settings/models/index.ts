// The custom models tab of the settings screen.
export { ModelsTab } from "./components/ModelsTab";
export { useModelsScreenState } from "./components/useModelsScreenState";
export type { ModelsScreenState } from "./components/useModelsScreenState";
