import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import { installSaveFailureNotice, installTooltips } from "../shell";
import "../shell/shell.css";

installTooltips();
installSaveFailureNotice();

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
