// Projects: the workflow index and its entries, the page's current workflow and the home view.

export type { PreviewRect, StoredWorkflowStats, WorkflowCover, WorkflowMeta, WorkflowStats } from "./wiring/records";
export * from "./wiring";
export type { HomeViewProps } from "./components/HomeView";
export { formatRelativeTime, formatDate } from "./model/time";
export { nextNewProjectName } from "./model/projectList";

/** Loaded with its style sheet when first shown or preloaded: the page's start-up needs only the index operations. */
export { HomeView, preloadHomeView } from "./components/LoadedHomeView";
