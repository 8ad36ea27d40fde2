// Badges redraw at most once per animation frame however many task messages arrive within it: with
// many tasks running the page takes hundreds a second, and each would otherwise be its own commit.

import { onGenerationTasksChange } from "@/backend";

const listeners = new Set<() => void>();
let stopListening: (() => void) | null = null;
let frame: number | null = null;

function tellAll(): void {
  frame = null;
  for (const listener of [...listeners]) listener();
}

function changed(): void {
  frame ??= requestAnimationFrame(tellAll);
}

export function onTaskChangesPerFrame(listener: () => void): () => void {
  listeners.add(listener);
  stopListening ??= onGenerationTasksChange(changed);
  return () => {
    listeners.delete(listener);
    if (listeners.size > 0) return;
    stopListening?.();
    stopListening = null;
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
  };
}
