// What the page becomes depends on the label of the window that shows it, and for a workflow
// window on the workflow named in its address.

/** The kinds of page, by window label. */
export type PageKind = "app" | "login" | "player";

export function pageKindOf(label: string): PageKind {
  if (label === "login-window") return "login";
  if (label === "fullscreen-window") return "player";
  return "app";
}

/** The workflow a workflow window was opened for ("?wf=<id>"), or null in any other page. */
export function workflowIdOfPage(search: string): string | null {
  const id = new URLSearchParams(search).get("wf");
  return id ? id : null;
}
