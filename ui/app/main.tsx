// The page's script: the splash's time limit starts, the page-wide rules are installed, and the
// start-up chooses what the window becomes.
import { backendStartSteps, initGenerationTasks, trackedTaskCount } from "@/backend";
import { bootstrapPage } from "./bootstrap";
import { provideTrackedTaskCount } from "./close";
import { installPageRules } from "./pageRules";
import { installSaveFailureNotice } from "./saveFailureNotice";
import { provideApplicationServices } from "./services";
import { startSplashTimer } from "./splash";
import "./page.css";

startSplashTimer();
installPageRules();
installSaveFailureNotice();
provideApplicationServices({
  ...backendStartSteps,
  // The runtime of the user's own models is registered before recovered tasks are polled.
  initGenerationTasks: async () => {
    (await import("@/settings")).startCustomModelRuntime();
    await initGenerationTasks();
  },
  updateAgentGate: async () => {
    const { updateAgentWsGate } = await import("@/agent");
    await updateAgentWsGate();
  },
});
provideTrackedTaskCount(() => trackedTaskCount().total);

bootstrapPage().catch((error: unknown) => {
  // The page stays as far as it got; the cause is left for the developer console.
  console.error("page start-up failed", error);
});
