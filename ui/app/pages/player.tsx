// The fullscreen player's page, loaded by the start-up on demand.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { PlayerPage } from "../PlayerPage";

export function drawPage(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <div data-page="player">
        <PlayerPage />
      </div>
    </StrictMode>,
  );
}
