// Chooses what the page shows by the label of the window that shows it. The real screens
// (application, login, player) replace these placeholders as they are built.
import { AppToaster } from "../shell";
import { PlayerPage } from "./PlayerPage";

/** The kinds of page, by window label. */
export type PageKind = "app" | "login" | "player";

/** The window label the shell injected; a plain browser counts as "main". */
export function currentLabel(): string {
  const injected = (window as unknown as { __PARVEL__?: { label?: unknown } }).__PARVEL__;
  return typeof injected?.label === "string" ? injected.label : "main";
}

export function pageKindOf(label: string): PageKind {
  if (label === "login-window") return "login";
  if (label === "fullscreen-window") return "player";
  return "app";
}

export function App({ label = currentLabel() }: { label?: string }) {
  const kind = pageKindOf(label);
  return (
    <>
      <div data-page={kind} data-label={label}>
        {kind === "login" ? "登录" : kind === "player" ? <PlayerPage /> : "Parvel 2"}
      </div>
      <AppToaster />
    </>
  );
}
