// The login window's page, loaded by the start-up on demand.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { LoginWindow } from "@/backend";
import { AppToaster } from "@/widgets";

export function drawPage(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <div data-page="login">
        <LoginWindow />
      </div>
      <AppToaster />
    </StrictMode>,
  );
}
