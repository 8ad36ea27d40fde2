// One hand-over to an editor: the busy mark, the loading toast while the bridge runs (it may first
// start the editor, which takes minutes), and its outcome as the user sees it.

import { errorMessageOf } from "@/widgets";
import { bridgeMessage, EDITOR_MISSING_CODE, EDITORS, type BridgeOutcome, type EditorId } from "./model/editors";
import type { ExportStateStore } from "./store/exportState";

export interface ExportToasts {
  /** Shows the loading toast until it is replaced; answers its id. */
  loading(title: string, description: string): string | number;
  dismiss(id: string | number): void;
  /** Replaces the toast of that id by an error shown for 15 s. */
  error(id: string | number, title: string, description: string): void;
}

export interface ExportDependencies {
  state: ExportStateStore;
  toasts: ExportToasts;
  /** Calls the editor's bridge command; rejects with the command's error text. */
  callBridge(editor: EditorId): Promise<BridgeOutcome>;
}

export const EXPORT_ERROR_TOAST_MS = 15_000;

/** A request while any export runs is ignored. */
export async function runEditorExport(editor: EditorId, deps: ExportDependencies): Promise<void> {
  const { state, toasts } = deps;
  if (state.getState().busy !== null) return;
  state.setState({ busy: editor });
  const { label, busyTitle, busyDescription } = EDITORS[editor];
  const toastId = toasts.loading(busyTitle, busyDescription);
  try {
    const result = await deps.callBridge(editor);
    if (result.code === 0) {
      toasts.dismiss(toastId);
    } else if (result.code === EDITOR_MISSING_CODE) {
      toasts.dismiss(toastId);
      state.setState({ missingNotice: { title: `${label}没有安装`, message: bridgeMessage(result) } });
    } else {
      toasts.error(toastId, `${label}这边没走完`, bridgeMessage(result));
    }
  } catch (error) {
    toasts.error(toastId, `打开${label}失败`, errorMessageOf(error, "未知错误"));
  } finally {
    state.setState({ busy: null });
  }
}
