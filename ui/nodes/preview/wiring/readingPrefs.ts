// The reading size and alignment of the full-window text views, kept in local storage.

import { useStore } from "zustand";
import { createStore } from "zustand/vanilla";
import { readPreviewAlign, readPreviewFontSize, writePreviewAlign, writePreviewFontSize, type PreviewAlign } from "@/persistence";

export type { PreviewAlign };

export const MIN_READING_FONT = 4;
export const MAX_READING_FONT = 60;
const STEP_PX = 2;

export interface ReadingPrefs {
  fontSize: number;
  align: PreviewAlign;
}

const prefs = createStore<ReadingPrefs | null>()(() => null);

function current(): ReadingPrefs {
  let value = prefs.getState();
  if (!value) {
    value = { fontSize: readPreviewFontSize(), align: readPreviewAlign() };
    prefs.setState(value, true);
  }
  return value;
}

export function useReadingPrefs(): ReadingPrefs {
  return useStore(prefs, () => current());
}

/** Changes the size by 2 px a step within 4..60; an unchanged size writes nothing. */
export function nudgeReadingFontSize(steps: number): void {
  const { fontSize } = current();
  const next = Math.min(MAX_READING_FONT, Math.max(MIN_READING_FONT, fontSize + STEP_PX * steps));
  if (next === fontSize) return;
  prefs.setState({ ...current(), fontSize: next }, true);
  try {
    writePreviewFontSize(next);
  } catch {
    // The size holds for this page.
  }
}

export function setReadingAlign(align: PreviewAlign): void {
  prefs.setState({ ...current(), align }, true);
  try {
    writePreviewAlign(align);
  } catch {
    // The alignment holds for this page.
  }
}

/** For tests: read local storage again on next use. */
export function forgetReadingPrefs(): void {
  prefs.setState(null, true);
}
