// The keyboard paste: nodes from a payload first; else a text made only of paths of media or
// script files is left to the media import's paste handling when the clipboard also holds those
// files; else the text becomes a text node.

import { mediaKindOfPath } from "@/nodes/kinds";
import { readClipboardFilePaths, readClipboardText } from "@/native";
import { createNode } from "../../model/nodeFactory";
import { compoundEdit } from "../../store/compoundEdit";
import { selectOnly } from "../store/selectOnly";
import type { CanvasViewApi } from "../../view/viewApi";
import { pasteAnchor } from "./anchor";
import type { ClipboardContext } from "./context";
import { payloadToPaste } from "./payloadMemory";
import { pastePayloadNodes } from "./pasteNodes";

export const PASTED_TEXT_SIZE = { width: 437, height: 169 };

export async function paste(ctx: ClipboardContext): Promise<void> {
  const view = ctx.view();
  if (!view) return;
  const reading = await payloadToPaste();
  if (reading.outcome === "payload" && reading.payload.nodes.length > 0) {
    await pastePayloadNodes(ctx, view, reading.payload);
    return;
  }
  const text = await readClipboardText();
  if (text.trim() === "") return;
  if (isPathList(text) && (await readClipboardFilePaths()).length > 0) return;
  await pasteText(ctx, view, text);
}

function isPathList(text: string): boolean {
  const lines = text.split(/\r?\n/).map((line) => line.trim()).filter((line) => line !== "");
  return lines.length > 0 && lines.every((line) => mediaKindOfPath(line) !== null);
}

async function pasteText(ctx: ClipboardContext, view: CanvasViewApi, text: string): Promise<void> {
  const position = pasteAnchor(view, ctx.snapEnabled());
  compoundEdit(ctx.store, () => {
    const state = ctx.store.getState();
    const node = createNode("text", position, { content: text, ...PASTED_TEXT_SIZE }, { existing: state.nodes });
    state.addNode({ ...node, selected: true });
    selectOnly(ctx.store, [node.id]);
  });
  await view.flushSave().catch(() => {});
}
