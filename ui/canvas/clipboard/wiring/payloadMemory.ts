// The payload last copied, cut or read in this page. Pasting falls back to it when the clipboard
// cannot be read; the asset library counts the files it names as used.

import { isDesktop, readClipboardPayload, writeClipboardPayload } from "@/native";
import { readPayloadText, type PayloadReading } from "../model/payloadReading";
import type { PayloadWrite } from "../model/writeTiers";

let kept: string | null = null;

export function inMemoryClipboardPayload(): string | null {
  return kept;
}

/** Replaces the kept payload (tests start from a known one). */
export function keepPayloadInMemory(text: string | null): void {
  kept = text;
}

/** The payloads a paste could bring back: this page's and the clipboard's; rejects when the clipboard cannot be read. */
export async function pastablePayloads(): Promise<string[]> {
  const clipboard = await readClipboardPayload();
  return [kept, clipboard].filter((text): text is string => text !== null);
}

/** The clipboard's payload; a version 2 payload is also kept in memory. */
export async function readNodePayload(): Promise<PayloadReading> {
  let text: string | null;
  try {
    text = await readClipboardPayload();
  } catch {
    return { outcome: "unavailable" };
  }
  const reading = readPayloadText(text);
  if (reading.outcome === "payload") kept = reading.text;
  return reading;
}

/**
 * The payload to paste: the clipboard's, else the kept one when the clipboard cannot be read (or
 * outside the desktop application). In the desktop application a clipboard that answers without a
 * payload holds something else copied since, so the kept one is not used then.
 */
export async function payloadToPaste(): Promise<PayloadReading> {
  const reading = await readNodePayload();
  if (reading.outcome === "payload" || (isDesktop() && reading.outcome === "absent")) return reading;
  return readPayloadText(kept);
}

/** Keeps the payload first, so a failed write still leaves it for pasting in this page. */
export async function writeNodePayload(write: PayloadWrite): Promise<void> {
  kept = write.json;
  try {
    await writeClipboardPayload(write);
  } catch {
    // Not reported: pasting within the page still works from the kept payload.
  }
}
