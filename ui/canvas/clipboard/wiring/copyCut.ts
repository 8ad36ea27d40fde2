// Copy and cut of the selected nodes. The payload goes to the clipboard with the richest plain
// format that fits; a cut removes the nodes as one undo step and saves at once.

import { compoundEdit } from "../../store/compoundEdit";
import { cutChoice, copyChoice } from "../model/choice";
import { buildPayload, payloadText, type ClipboardPayload } from "../model/payload";
import { payloadWrite, type StoredFileName } from "../model/writeTiers";
import { hasTextSelection } from "../textSelection";
import type { ClipboardContext } from "./context";
import { writeNodePayload } from "./payloadMemory";

function payloadOf(ctx: ClipboardContext, ids: readonly string[]): ClipboardPayload {
  const workflowId = ctx.view()?.workflowId ?? "";
  return buildPayload(ctx.store.getState(), ids, {
    workflowId,
    filePath: (file) => ctx.registers[file.kind].getPath(workflowId, file.md5),
  });
}

function writePayload(ctx: ClipboardContext, payload: ClipboardPayload): Promise<void> {
  const storedName: StoredFileName = (workflowId, file) => ctx.registers[file.kind].getName(workflowId, file.md5);
  return writeNodePayload(payloadWrite(payloadText(payload), payload.nodes, storedName));
}

/**
 * A selected text is left to the browser's own copy. Otherwise the key press's default is
 * suppressed: the web view would put its own (empty) copy on the clipboard over the payload.
 */
function takeOverKeyPress(keyPress: Event | undefined): boolean {
  if (hasTextSelection()) return false;
  keyPress?.preventDefault();
  return true;
}

export async function copyNodes(ctx: ClipboardContext, keyPress?: Event): Promise<void> {
  if (!takeOverKeyPress(keyPress)) return;
  const ids = copyChoice(ctx.store.getState());
  if (ids.length === 0) return;
  await writePayload(ctx, payloadOf(ctx, ids));
}

export async function cutNodes(ctx: ClipboardContext, keyPress?: Event): Promise<void> {
  if (!takeOverKeyPress(keyPress)) return;
  const ids = cutChoice(ctx.store.getState());
  if (ids.length === 0) return;
  const payload = payloadOf(ctx, ids);
  compoundEdit(ctx.store, () => {
    void writePayload(ctx, payload);
    ctx.store.getState().removeNodes(ids);
  });
  await ctx.view()?.flushSave().catch(() => {});
}
