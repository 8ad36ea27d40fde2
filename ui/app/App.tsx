// Chooses what the page shows by the label of the window that shows it. The real screens
// (application, login, player) replace these placeholders as they are built.
import { windowLabel } from "@/native";
import { AppToaster } from "@/widgets";
import { pageKindOf } from "./pageKind";
import { PlayerPage } from "./PlayerPage";

export function App({ label = windowLabel() }: { label?: string }) {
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
