import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { bootstrapPage } from "./bootstrap";
import { installTooltips } from "@/widgets";
import { installSaveFailureNotice } from "./saveFailureNotice";

installTooltips();
installSaveFailureNotice();

bootstrapPage(() =>
  createRoot(document.getElementById("root")!).render(
    <StrictMode>
      <App />
    </StrictMode>,
  ),
).catch((error: unknown) => {
  // The page stays as far as it got; the cause is left for the developer console.
  console.error("page start-up failed", error);
});
