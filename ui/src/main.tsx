// The page's script: the splash's time limit starts, the page-wide rules are installed, and the
// start-up chooses what the window becomes.
import { bootstrapPage } from "./bootstrap";
import { installPageRules } from "../app/pageRules";
import { startSplashTimer } from "../app/splash";
import { installSaveFailureNotice } from "../shell";
import "../shell/shell.css";
import "../app/page.css";

startSplashTimer();
installPageRules();
installSaveFailureNotice();

bootstrapPage().catch((error: unknown) => {
  // The page stays as far as it got; the cause is left for the developer console.
  console.error("page start-up failed", error);
});
