// The page's start-up: by window label, the services the page needs, then its code (loaded on
// demand) draws the root, and the splash leaves once that has been painted.

import { canvasStore, loadWorkflowManifests, setWorkflowIndexSaves, startPageAutosave } from "@/canvas";
import { focusWindow, httpProbe, setWindowTitle, windowLabel, workflowExists } from "@/native";
import {
  flushStores,
  getSettings,
  getWorkflowIndex,
  initStores,
  saveSettings,
  setWorkflowIndex,
  watchSettings,
  watchStoreSaveStatus,
  workflowIndexReadFailure,
} from "@/persistence";
import { showToast } from "@/widgets";
import {
  dropOwnHolds,
  ensureInitialWorkflow,
  findWorkflow,
  getLastView,
  hasWorkflow,
  isInNewWindow,
  missingWorkflowText,
  preloadWorkflow,
  saveWorkflow,
  saveWorkflowAsync,
  setLastWorkflowId,
  setWorkflowStats,
} from "@/workflows";
import { applicationServices } from "./services";
import { dismissSplash, holdSplash, isSplashVisible, releaseSplashWhenRendered } from "./splash";
import { warmUpListScrolling } from "./scrollWarmUp";
import { exposeToAutomation } from "./automation";
import { handleWindowCloseRequests } from "./close";
import { pageKindOf, workflowIdOfPage } from "./pageKind";

export interface PageAddress {
  label: string;
  /** The query part of the page's address. */
  search: string;
}

export type DrawPage = (root: HTMLElement) => void;

/** Each page kind's code, loaded only when a window of that kind starts. */
export interface PageCode {
  application(): Promise<DrawPage>;
  login(): Promise<DrawPage>;
  player(): Promise<DrawPage>;
}

const pageCode: PageCode = {
  application: async () => (await import("./pages/application")).drawPage,
  login: async () => (await import("./pages/login")).drawPage,
  player: async () => (await import("./pages/player")).drawPage,
};

export const APP_TITLE = "Parvel 2";

function currentAddress(): PageAddress {
  return { label: windowLabel(), search: window.location.search };
}

/**
 * The workflow named by the window's address when it exists, else the one the index offers; none
 * ("") while the stored project list cannot be read, whose projects stay as they are.
 */
async function chooseWorkflow(requested: string | null): Promise<string> {
  if (workflowIndexReadFailure() !== null) return "";
  if (requested !== null) {
    if (await workflowExists(requested)) {
      setLastWorkflowId(requested);
      return requested;
    }
    showToast("error", missingWorkflowText(requested));
  }
  return (await ensureInitialWorkflow())?.id ?? "";
}

async function startApplicationPage(search: string): Promise<void> {
  const services = applicationServices();
  const requested = workflowIdOfPage(search);
  const mainWindow = !isInNewWindow(search);

  await initStores();
  watchStoreSaveStatus();
  // The window closes through the page, so that no store write of its last moments is lost.
  handleWindowCloseRequests();
  await services.watchTokens();
  await watchSettings();
  services.startModelNameCache();
  services.startPushSocket();
  services.fetchModelCatalogue();
  if (mainWindow) void services.startGuestSession().catch(() => {});
  await dropOwnHolds().catch(() => {});

  const workflowId = await chooseWorkflow(requested);
  window.__INITIAL_WORKFLOW_ID__ = workflowId;
  // Without a workflow the home view says why.
  window.__INITIAL_VIEW__ = workflowId === "" ? "home" : mainWindow ? getLastView() : "canvas";

  setWorkflowIndexSaves({ hasWorkflow, saveWorkflow, saveWorkflowAsync, setWorkflowStats });
  startPageAutosave();
  if (workflowId !== "") {
    await preloadWorkflow(workflowId);
    await loadWorkflowManifests(workflowId);
  }
  await services.initGenerationTasks();

  if (!mainWindow) {
    const name = findWorkflow(workflowId)?.name;
    if (name) await setWindowTitle(`${name} · ${APP_TITLE}`).catch(() => {});
  }
  void services.updateAgentGate().catch(() => {});
  exposeToAutomation({
    canvasStore,
    getSettings,
    saveSettings,
    getWorkflowIndex,
    setWorkflowIndex,
    flushStores,
    httpProbe,
    // Loaded on demand, like the page's own code.
    customModelRuntime: () => import("@/settings"),
  });
}

/** The splash stays until the stand-in list has been scrolled behind it and removed. */
function warmUpUnderSplash(): void {
  if (!isSplashVisible()) return;
  const release = holdSplash("list-scroll-warm-up");
  void warmUpListScrolling().then(release);
}

function drawAndRelease(draw: DrawPage, root: HTMLElement): void {
  draw(root);
  releaseSplashWhenRendered(root);
}

/**
 * Starts what the window's page kind needs, in order, then draws its root. When a step fails the
 * splash goes at once and the page stays as far as it got.
 */
export async function bootstrapPage(
  address: PageAddress = currentAddress(),
  code: PageCode = pageCode,
  root: HTMLElement = document.getElementById("root")!,
): Promise<void> {
  try {
    switch (pageKindOf(address.label)) {
      case "player":
        drawAndRelease(await code.player(), root);
        void focusWindow().catch(() => {});
        break;
      case "login":
        await initStores();
        drawAndRelease(await code.login(), root);
        void focusWindow().catch(() => {});
        break;
      case "app":
        warmUpUnderSplash();
        await startApplicationPage(address.search);
        drawAndRelease(await code.application(), root);
        break;
    }
  } catch (error) {
    dismissSplash(true);
    throw error;
  }
}
