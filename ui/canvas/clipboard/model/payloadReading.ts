// What a payload text read from the clipboard amounts to. The entries stay unchecked here: the
// paste checks each one, since the text may come from any program.

import { isRecord } from "@/kit";
import { PAYLOAD_VERSION } from "./payload";

export interface ReadPayload {
  nodes: unknown[];
  edges: unknown[];
}

export type PayloadReading =
  | { outcome: "payload"; payload: ReadPayload; text: string }
  /**
   * No text, an empty one, a text that is not JSON or a payload of another version: something else
   * was copied (a program may answer the payload format with whatever it holds).
   */
  | { outcome: "absent" }
  /** The clipboard could not be read. */
  | { outcome: "unavailable" };

/** `text` is what the clipboard answered, which is not always a text. */
export function readPayloadText(text: unknown): PayloadReading {
  if (typeof text !== "string" || text === "") return { outcome: "absent" };
  let parsed: unknown;
  try {
    parsed = JSON.parse(text);
  } catch {
    return { outcome: "absent" };
  }
  if (!isRecord(parsed) || parsed.version !== PAYLOAD_VERSION) return { outcome: "absent" };
  const list = (value: unknown) => (Array.isArray(value) ? value : []);
  return { outcome: "payload", payload: { nodes: list(parsed.nodes), edges: list(parsed.edges) }, text };
}
