// Store files (relative to the application-data directory) and their keys.

export const APP_STORE_FILE = "parvel2-store.json";
export const WORKFLOW_INDEX_FILE = "parvel2-workflows.json";

export const SETTINGS_KEY = "settings";
export const LAST_WORKFLOW_KEY = "last-workflow";
export const LAST_VIEW_KEY = "last-view";
export const AUTH_TOKEN_KEY = "auth-token";
export const GUEST_TOKEN_KEY = "guest-token";
export const GENERATION_TASKS_KEY = "generation-tasks";
export const CALL_STATS_KEY = "call-stats";
export const WORKFLOW_INDEX_KEY = "index";
/** In the workflow index file: ids of projects whose folder was removed. */
export const DELETED_WORKFLOWS_KEY = "deleted";

/** The application-store keys read at start-up; any other key is cached only once this page writes it. */
export const STARTUP_KEYS = [
  SETTINGS_KEY,
  LAST_WORKFLOW_KEY,
  LAST_VIEW_KEY,
  AUTH_TOKEN_KEY,
  GUEST_TOKEN_KEY,
  GENERATION_TASKS_KEY,
  CALL_STATS_KEY,
] as const;

export const TOKEN_KEYS = [AUTH_TOKEN_KEY, GUEST_TOKEN_KEY] as const;

export function canvasViewportKey(workflowId: string): string {
  return `canvas-viewport:${workflowId}`;
}

export function canvasFilePath(workflowId: string): string {
  return ["canvases", workflowId, "canvas.json"].join("/");
}

/** The workflow whose canvas file the path names, or null for another file. */
export function workflowIdOfCanvasFile(path: string): string | null {
  const [folder, workflowId, file, ...rest] = path.split("/");
  return folder === "canvases" && file === "canvas.json" && workflowId && rest.length === 0 ? workflowId : null;
}

export const CANVAS_DATA_KEY = "data";
