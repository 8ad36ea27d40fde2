// The page's start-up: by window label, the services the page needs before its root is drawn.

import { canvasStore, openWorkflowInCanvas, startPageAutosave } from "@/canvas";
import { windowLabel } from "@/native";
import { flushStores, getSettings, getWorkflowIndex, initStores, saveSettings, setWorkflowIndex, watchSettings } from "@/persistence";
import { exposeToAutomation } from "./automation";
import { pageKindOf, workflowIdOfPage } from "./pageKind";

export interface PageAddress {
  label: string;
  /** The query part of the page's address. */
  search: string;
}

function currentAddress(): PageAddress {
  return { label: windowLabel(), search: window.location.search };
}

/**
 * Stores and caches first; then, in a workflow window, its workflow's canvas file goes into the
 * canvas store with the autosave already following it, so the loaded document is written back.
 */
async function startApplicationPage(search: string): Promise<void> {
  await initStores();
  await watchSettings();
  startPageAutosave();
  const workflowId = workflowIdOfPage(search);
  if (workflowId !== null) await openWorkflowInCanvas(workflowId);
  exposeToAutomation({ canvasStore, getSettings, saveSettings, getWorkflowIndex, setWorkflowIndex, flushStores });
}

/**
 * Starts what the window's page kind needs, then draws the root. When a step fails the root is not
 * drawn: the page stays as far as it got.
 */
export async function bootstrapPage(render: () => void, address: PageAddress = currentAddress()): Promise<void> {
  switch (pageKindOf(address.label)) {
    case "player":
      break;
    case "login":
      await initStores();
      break;
    case "app":
      await startApplicationPage(address.search);
      break;
  }
  render();
}
