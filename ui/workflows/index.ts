// Projects: the workflow index, the page's current workflow and the home view.
export * from "./workflowIndex";
export * from "./wiring";
export { HomeView } from "./components/HomeView";
export type { HomeViewProps } from "./components/HomeView";
export { formatRelativeTime, formatDate } from "./model/time";
export { nextNewProjectName } from "./model/projectList";
