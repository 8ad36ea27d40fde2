// The agent's messages to the page. Their keys are read by position, never by name: the handler
// named after the message type gets the values of all other keys in the order they were written.

import { isRecord, parseBoundedJson, type JsonBounds } from "@/kit";

export const INCOMING_HANDLER_NAMES = ["task", "working", "assistant", "toolStarted", "tool"] as const;
export type IncomingHandlerName = (typeof INCOMING_HANDLER_NAMES)[number];
export type IncomingHandlers = Readonly<Record<IncomingHandlerName, (...values: unknown[]) => void>>;

/** "tool_started" → "toolStarted": an underscore before a lower-case letter makes it upper case. */
export function camelType(type: string): string {
  return type.replace(/_([a-z])/g, (_, letter: string) => letter.toUpperCase());
}

function isHandlerName(name: string): name is IncomingHandlerName {
  return (INCOMING_HANDLER_NAMES as readonly string[]).includes(name);
}

/**
 * Frames beyond these are dropped like malformed ones: parsing and keeping a longer one holds the
 * page and its memory, and deeper nesting overflows the walks of the handlers. The length takes a
 * tool call whose text is at a text node's editing limit (2,000,000 units) even when every unit is
 * written as a six-character escape, so the tool itself can answer for a text it refuses.
 */
export const FRAME_BOUNDS: JsonBounds = { maxChars: 16 * 1024 * 1024, maxDepth: 64 };

export type FrameOutcome = "handled" | "dropped" | "tooLong";

/** Hands one text frame to its handler; anything malformed, beyond the bounds, unknown or throwing is dropped. */
export function dispatchFrame(frame: unknown, handlers: IncomingHandlers): FrameOutcome {
  try {
    const parsed = parseBoundedJson(frame, FRAME_BOUNDS);
    if (!parsed.ok) return parsed.reason === "tooLong" ? "tooLong" : "dropped";
    const message = parsed.value;
    if (!isRecord(message) || typeof message.type !== "string") return "dropped";
    const name = camelType(message.type);
    if (!isHandlerName(name)) return "dropped";
    const values = Object.entries(message)
      .filter(([key]) => key !== "type")
      .map(([, value]) => value);
    handlers[name](...values);
    return "handled";
  } catch {
    // A bad frame must not end the connection.
    return "dropped";
  }
}
