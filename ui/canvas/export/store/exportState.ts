/** Which editor an export runs for, if any: one export at a time. */

import { createStore } from "zustand/vanilla";
import type { EditorId } from "../model/editors";

export interface ExportState {
  busy: EditorId | null;
  /** The dialog that says an editor is not installed, while it is shown. */
  missingNotice: { title: string; message: string } | null;
}

export function createExportState() {
  return createStore<ExportState>()(() => ({ busy: null, missingNotice: null }));
}

export type ExportStateStore = ReturnType<typeof createExportState>;
