// The dialog that says an editor is not installed, with the bridge's explanation as it wrote it.

import { createRoot } from "react-dom/client";
import { useStore } from "zustand";
import { ConfirmDialog } from "@/widgets";
import type { ExportStateStore } from "../store/exportState";

export function EditorMissingNotice({ state }: { state: ExportStateStore }) {
  const notice = useStore(state, (s) => s.missingNotice);
  const close = () => state.setState({ missingNotice: null });
  return (
    <ConfirmDialog
      open={notice !== null}
      title={notice?.title ?? ""}
      message={<div style={{ whiteSpace: "pre-wrap" }}>{notice?.message}</div>}
      confirmText="知道了"
      cancelText="取消"
      onConfirm={close}
      onCancel={close}
    />
  );
}

const mounted = new WeakSet<ExportStateStore>();

/** The toolbar starts exports from anywhere, so the notice draws in a root of its own, made once. */
export function mountEditorMissingNotice(state: ExportStateStore): void {
  if (mounted.has(state)) return;
  mounted.add(state);
  const host = document.createElement("div");
  host.className = "editor-missing-notice";
  document.body.append(host);
  createRoot(host).render(<EditorMissingNotice state={state} />);
}
