// The shown workflow's script files, reached through the page's script register.

import { pageMediaRegisters, type MediaRef } from "@/canvas";
import { utf8Bytes } from "@/kit";
import { readTextRange } from "@/native";
import type { ToolScripts } from "../agentTools";

/** A script of a gigabyte read whole would end the web process; the agent gets its start. */
export const SCRIPT_READ_LIMIT_BYTES = 8 * 1024 * 1024;

const scripts = () => pageMediaRegisters.script;

export const pageScripts: ToolScripts = {
  async read(workflowId, md5) {
    const path = scripts().getPath(workflowId, md5);
    if (path === null) throw new Error(`no script ${md5} in ${workflowId}`);
    return readTextRange(path, 0, SCRIPT_READ_LIMIT_BYTES);
  },
  answerBytesAtLeast(workflowId, md5) {
    const entry = scripts().getEntry(workflowId, md5);
    if (entry === null || !(entry.size >= 0)) return 0;
    // Every two bytes read give a character of one byte at least (ASCII in UTF-16).
    return Math.floor(Math.min(entry.size, SCRIPT_READ_LIMIT_BYTES) / 2);
  },
  async write(workflowId, text, current: MediaRef) {
    const name = scripts().getEntry(workflowId, current.md5)?.name || `script.${current.ext}`;
    return scripts().saveBytes(workflowId, await utf8Bytes(text), current.ext, name);
  },
};
