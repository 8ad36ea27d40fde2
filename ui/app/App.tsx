// Chooses what the page shows by the label of the window that shows it. The real screens
// (application, login, player) replace these placeholders as they are built.
import { useEffect, useState } from "react";
import { windowLabel } from "@/native";
import { AppToaster } from "@/widgets";
import { CloseDialogs } from "./close";
import { pageKindOf } from "./pageKind";
import { PlayerPage } from "./PlayerPage";
import { AboutScreen, autoCheckForUpdate, UpdatePrompt } from "./updates";

/** The dialogs the application page hosts, with the about tab standing in for the settings screen. */
function ApplicationDialogs({ mainWindow }: { mainWindow: boolean }) {
  const [aboutOpen, setAboutOpen] = useState(false);
  useEffect(() => (mainWindow ? autoCheckForUpdate() : undefined), [mainWindow]);
  return (
    <>
      {aboutOpen && <AboutScreen onClose={() => setAboutOpen(false)} />}
      <CloseDialogs />
      <UpdatePrompt onShowDetails={() => setAboutOpen(true)} />
    </>
  );
}

export function App({ label = windowLabel() }: { label?: string }) {
  const kind = pageKindOf(label);
  return (
    <>
      <div data-page={kind} data-label={label}>
        {kind === "login" ? "登录" : kind === "player" ? <PlayerPage /> : "Parvel 2"}
      </div>
      {kind === "app" && <ApplicationDialogs mainWindow={label === "main"} />}
      <AppToaster />
    </>
  );
}
