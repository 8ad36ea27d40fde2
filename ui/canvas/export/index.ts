// Handing the shown workflow to a video editor.

import { useStore } from "zustand";
import { dismissToast, showToast } from "@/widgets";
import { mountEditorMissingNotice } from "./components/EditorMissingNotice";
import { runEditorExport, EXPORT_ERROR_TOAST_MS, type ExportToasts } from "./exportRunner";
import type { EditorId } from "./model/editors";
import { createExportState } from "./store/exportState";
import { callEditorBridge } from "./wiring/editorBridge";

export type { EditorId } from "./model/editors";

const pageExportState = createExportState();

const pageToasts: ExportToasts = {
  loading: (title, description) => showToast("loading", title, { description, duration: Infinity }),
  dismiss: (id) => dismissToast(id),
  error: (id, title, description) => showToast("error", title, { id, description, duration: EXPORT_ERROR_TOAST_MS }),
};

/** Ignored while any export runs. */
export async function exportToEditor(editor: EditorId): Promise<void> {
  mountEditorMissingNotice(pageExportState);
  await runEditorExport(editor, { state: pageExportState, toasts: pageToasts, callBridge: callEditorBridge });
}

/** The editor's export runs. */
export function useEditorExportBusy(editor: EditorId): boolean {
  return useStore(pageExportState, (state) => state.busy === editor);
}
