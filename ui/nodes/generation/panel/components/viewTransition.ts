import { flushSync } from "react-dom";
import { prefersReducedMotion } from "@/widgets";

type TransitionDocument = Document & { startViewTransition?: (update: () => void) => unknown };


/** Runs a state change inside an animated view transition where the view can do one and motion is welcome. */
export function withViewTransition(update: () => void): void {
  const doc = document as TransitionDocument;
  if (prefersReducedMotion() || typeof doc.startViewTransition !== "function") return update();
  doc.startViewTransition(() => flushSync(update));
}
