// The panel's three sound cues. Each element is made on first use and kept; every play starts a
// fresh copy so that cues may overlap, which lets go of its file once played. Sound is a courtesy:
// any failure is ignored.

import { releaseMedia } from "@/kit";
import type { Sound } from "../model/runStatus";

const SOURCES: Record<Sound, string> = {
  done: new URL("../assets/task-done.wav", import.meta.url).href,
  failed: new URL("../assets/task-failed.wav", import.meta.url).href,
  question: new URL("../assets/task-question.wav", import.meta.url).href,
};

const elements = new Map<Sound, HTMLAudioElement>();

function elementOf(sound: Sound): HTMLAudioElement {
  let element = elements.get(sound);
  if (!element) {
    element = new Audio(SOURCES[sound]);
    element.preload = "auto";
    elements.set(sound, element);
  }
  return element;
}

export function playSound(sound: Sound): void {
  try {
    const copy = elementOf(sound).cloneNode(true) as HTMLAudioElement;
    copy.volume = 1;
    // A copy that keeps its source keeps its decoding pipeline for good.
    const release = () => releaseMedia(copy);
    copy.addEventListener("ended", release, { once: true });
    copy.addEventListener("error", release, { once: true });
    void copy.play()?.catch(release);
  } catch {
    // no audio in this web view
  }
}
