// Handing the shown workflow to a video editor. (Placeholder surface: the export module fills it.)

export type EditorId = "jianying" | "davinci";

export async function exportToEditor(_editor: EditorId): Promise<void> {}

/** The editor's export runs. */
export function useEditorExportBusy(_editor: EditorId): boolean {
  return false;
}
