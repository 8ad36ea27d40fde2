// The login window's page, loaded by the start-up on demand. The login form comes with the account
// work; until then the page names the window.

import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { AppToaster } from "@/widgets";

export function drawPage(root: HTMLElement): void {
  createRoot(root).render(
    <StrictMode>
      <div data-page="login">登录</div>
      <AppToaster />
    </StrictMode>,
  );
}
