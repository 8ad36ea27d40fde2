// The application page (main and workflow windows), loaded by the start-up on demand.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppRoot } from "../AppRoot";
import "../appRoot.css";

export function drawPage(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <AppRoot />
    </StrictMode>,
  );
}
