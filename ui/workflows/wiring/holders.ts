// Which window shows a workflow on its canvas. Two windows showing one workflow would overwrite
// each other's edits with every autosave, so a workflow is held by the one window whose canvas
// shows it. Holds are application-store keys written at once through a handle of this module's
// own, so every window reads the current holder rather than what its cache held at start.

import { APP_STORE_FILE } from "@/persistence";
import { openStore, windowLabel, windowLabels, type StoreHandle } from "@/native";

const HOLDER_KEY_PREFIX = "workflow-holder:";

const holderKey = (workflowId: string) => HOLDER_KEY_PREFIX + workflowId;

let store: Promise<StoreHandle> | null = null;
/** Claims and releases run one after the other, so a release never removes a later claim. */
let queue: Promise<unknown> = Promise.resolve();

function inTurn<T>(operation: () => Promise<T>): Promise<T> {
  const run = queue.then(operation);
  queue = run.catch(() => {});
  return run;
}

function holdersStore(): Promise<StoreHandle> {
  store ??= openStore(APP_STORE_FILE, { autoSave: true }).catch((error: unknown) => {
    store = null;
    throw error;
  });
  return store;
}

/** This window's canvas shows the workflow. */
export function claimWorkflow(workflowId: string): Promise<void> {
  return inTurn(async () => (await holdersStore()).set(holderKey(workflowId), windowLabel()));
}

/** This window's canvas no longer shows it; a hold taken over by another window stays. */
export function releaseWorkflow(workflowId: string): Promise<void> {
  return inTurn(async () => {
    const handle = await holdersStore();
    const [holder] = await handle.get(holderKey(workflowId));
    if (holder === windowLabel()) await handle.delete(holderKey(workflowId));
  });
}

/**
 * At page start this window holds nothing: holds left under its label (an earlier page of a window
 * with the same label) are dropped.
 */
export function dropOwnHolds(): Promise<void> {
  return inTurn(async () => {
    const handle = await holdersStore();
    const label = windowLabel();
    for (const key of await handle.keys()) {
      if (!key.startsWith(HOLDER_KEY_PREFIX)) continue;
      const [holder] = await handle.get(key);
      if (holder === label) await handle.delete(key);
    }
  });
}

/** The label of another open window that shows the workflow, or null. */
export async function holderElsewhere(workflowId: string): Promise<string | null> {
  const [holder] = await (await holdersStore()).get(holderKey(workflowId));
  if (typeof holder !== "string" || holder === windowLabel()) return null;
  // A window that went away without releasing holds nothing.
  return (await windowLabels()).includes(holder) ? holder : null;
}

/** The holder, or null when it cannot be told (the page then acts as if nobody held it). */
export function holderElsewhereOrNone(workflowId: string): Promise<string | null> {
  return holderElsewhere(workflowId).catch(() => null);
}
