// Editing the text of a text node. An editor open on it is a session: the text typed lands while the
// editor stays open (an inline text in the node, a stored text as a new file that the node names),
// unrecorded, so that the autosave keeps it through a crash; closing records the whole session as
// one undo step. Until then the node's text is the session's: other writers leave it alone. Saves of
// a stored text run one at a time per node, the last one winning; the files of drafts that nothing
// names any more are deleted as the session goes. A stored text emptied has no file to store (the
// core refuses empty bytes): it becomes an empty inline text when the editor closes.

import { beginDraftEdit, canvasStore, type DraftEdit, type MediaRef } from "@/canvas";
import { errorMessageOf, showToast } from "@/widgets";
import { scriptRefOf } from "../model/scriptRef";
import { loadedTextOf, rememberLoadedText } from "../store/loadedTexts";
import { commitInTurn } from "../store/scriptSaves";
import { trackDraftFiles, type DraftFiles } from "./draftFiles";
import { saveScriptText } from "./textFiles";

export const SAVE_FAILED_PREFIX = "文本保存失败，这次修改没有写进文件：";

/** The stored file the shown canvas's text node names, or null. */
export const scriptOf = (nodeId: string): MediaRef | null =>
  scriptRefOf(canvasStore.getState().nodes.find((node) => node.id === nodeId)?.data.script);

const sameFile = (a: MediaRef, b: MediaRef) => a.md5 === b.md5 && (a.ext || "txt") === (b.ext || "txt");

export interface TextEditSession {
  /** The text typed so far, while the editor stays open. */
  draft(text: string): void;
  /** The editor closed with this text; settles once it is in the node (or its save failed, after the toast). */
  close(text: string): Promise<void>;
  /** The editor closed without its text being taken: the node keeps what it holds. */
  abandon(): void;
}

/** What a stored text emptied in its editor becomes. */
const EMPTIED_STORED_TEXT = { script: undefined, content: "" };

/**
 * Stores the text as a new file unless the node's file holds it already; the edit names the file.
 * Answers why it failed, or null.
 */
async function saveFileText(
  workflowId: string | null,
  nodeId: string,
  text: string,
  edit: DraftEdit,
  drafts: DraftFiles | null,
): Promise<string | null> {
  const current = scriptOf(nodeId);
  if (!current || loadedTextOf(nodeId, current.md5) === text) return null;
  try {
    if (!workflowId) throw new Error("没有打开的工作流");
    const saved = await saveScriptText(workflowId, current, text);
    drafts?.stored(saved);
    rememberLoadedText(nodeId, saved.md5, text);
    if (!sameFile(saved, current) && canvasStore.getState().workflowId === workflowId) edit.draft({ script: saved });
    return null;
  } catch (error) {
    return errorMessageOf(error, "写入失败");
  }
}

/**
 * Opens an editing session on the node's text, which the editor opens with `opened` (the whole text
 * of a stored file, so that an unchanged one is not stored again).
 */
export function openTextEditSession(workflowId: string | null, nodeId: string, opened: string): TextEditSession {
  const script = scriptOf(nodeId);
  if (!script) {
    const edit = beginDraftEdit(canvasStore, nodeId, ["content"]);
    return {
      draft: (text) => edit.draft({ content: text }),
      close: async (text) => edit.finish({ content: text }),
      abandon: () => edit.release(),
    };
  }
  const edit = beginDraftEdit(canvasStore, nodeId, ["script"]);
  rememberLoadedText(nodeId, script.md5, opened);
  const drafts = workflowId ? trackDraftFiles(workflowId, script, () => scriptOf(nodeId)) : null;
  // Drafts that keep failing (a full disk) tell it once until one lands; the closing save always does.
  let failureTold = false;
  const save = (text: string, closing: boolean) =>
    commitInTurn(nodeId, text, async (next) => {
      const failure = next === "" ? null : await saveFileText(workflowId, nodeId, next, edit, drafts);
      if (failure !== null && (closing || !failureTold)) showToast("error", SAVE_FAILED_PREFIX + failure);
      failureTold = failure !== null;
      if (!closing) await drafts?.discardUnnamed();
    });
  const end = async () => {
    await drafts?.discardUnnamed();
    drafts?.end();
  };
  return {
    // An emptied text stays in the editor until it closes; the node keeps the last draft stored.
    draft: (text) => {
      if (text !== "") void save(text, false);
    },
    close: async (text) => {
      await save(text, true);
      const now = scriptOf(nodeId);
      if (!now) edit.release();
      else if (text === "") edit.finish(EMPTIED_STORED_TEXT);
      // Back at the file it began with (the text typed and taken back): no step at all.
      else edit.finish({ script: sameFile(now, script) ? script : now });
      await end();
    },
    abandon: () => {
      edit.release();
      void end();
    },
  };
}
