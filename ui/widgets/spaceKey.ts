// The page's Space key: held, it puts the canvas in pan mode; tapped, it plays or pauses the selected
// media; inside a text field it types a space unless an editor claims it.

import { isButtonTarget, isDialogLikeTarget, isEditableTarget } from "./targets";

/** Answers true to take the event (an editor that uses Space itself, a tap that played something). */
export type SpaceHandler = (event: KeyboardEvent) => boolean;

export interface SpaceKeyService {
  onTap(handler: SpaceHandler): () => void;
  /** Asked when a press starts outside text fields; a claimed press is never a tap. */
  onPressClaim(handler: SpaceHandler): () => void;
  /** Asked when a press starts in a text field; a claim takes the key from the field. */
  onEditableTarget(handler: SpaceHandler): () => void;
  isHeld(): boolean;
  /** The listener hears every change of the held state; removing it resets the press. */
  watchHeld(listener: (held: boolean) => void): () => void;
  /** The running press was used on the canvas (a pan), so its release is no tap. */
  noteCanvasUse(): void;
  dispose(): void;
}

export const SPACE_TAP_MAX_MS = 250;

export function isSpaceKey(event: KeyboardEvent): boolean {
  return event.code === "Space" || event.key === " " || event.key === "Space" || event.key === "Spacebar";
}

interface Press {
  startedAt: number;
  usedOnCanvas: boolean;
  claimed: boolean;
}

/**
 * When a key event happened: the time the window took the key, not when the page got to it, so a page
 * busy between a press and its release does not turn a tap into a hold.
 */
const keyEventTime = (event: KeyboardEvent): number => (event.timeStamp > 0 ? event.timeStamp : performance.now());

export function createSpaceKeyService(target: Window = window, timeOf: (event: KeyboardEvent) => number = keyEventTime): SpaceKeyService {
  const taps: SpaceHandler[] = [];
  const claims: SpaceHandler[] = [];
  const editables: SpaceHandler[] = [];
  const watchers = new Set<(held: boolean) => void>();
  let held = false;
  let press: Press | null = null;

  const ask = (handlers: readonly SpaceHandler[], event: KeyboardEvent, untilClaimed: boolean): boolean => {
    let claimed = false;
    for (const handler of [...handlers]) {
      let answer = false;
      try {
        answer = handler(event);
      } catch {
        // A failing handler is skipped.
      }
      if (answer) {
        claimed = true;
        if (untilClaimed) break;
      }
    }
    return claimed;
  };

  const setHeld = (value: boolean) => {
    if (held === value) return;
    held = value;
    for (const watcher of [...watchers]) watcher(value);
  };

  const reset = () => {
    press = null;
    setHeld(false);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (!isSpaceKey(event) || event.repeat) return;
    let editorClaimed = false;
    if (isEditableTarget(event.target)) {
      editorClaimed = ask(editables, event, true);
      if (!editorClaimed) return;
    } else if (isDialogLikeTarget(event.target) || isButtonTarget(event.target)) {
      return;
    }
    event.preventDefault();
    // Every claim handler hears the press: each may start something of its own.
    const claimed = ask(claims, event, false) || editorClaimed;
    press = { startedAt: timeOf(event), usedOnCanvas: false, claimed };
    setHeld(true);
  };

  const onKeyUp = (event: KeyboardEvent) => {
    if (!isSpaceKey(event)) return;
    const ended = press;
    press = null;
    setHeld(false);
    if (!ended || ended.usedOnCanvas || ended.claimed || timeOf(event) - ended.startedAt >= SPACE_TAP_MAX_MS) return;
    ask(taps, event, true);
  };

  target.addEventListener("keydown", onKeyDown, true);
  target.addEventListener("keyup", onKeyUp, true);
  target.addEventListener("blur", reset);

  const registerIn = (list: SpaceHandler[], handler: SpaceHandler) => {
    list.push(handler);
    return () => {
      const index = list.indexOf(handler);
      if (index >= 0) list.splice(index, 1);
    };
  };

  return {
    onTap: (handler) => registerIn(taps, handler),
    onPressClaim: (handler) => registerIn(claims, handler),
    onEditableTarget: (handler) => registerIn(editables, handler),
    isHeld: () => held,
    watchHeld(listener) {
      watchers.add(listener);
      return () => {
        watchers.delete(listener);
        reset();
      };
    },
    noteCanvasUse() {
      if (press) press.usedOnCanvas = true;
    },
    dispose() {
      target.removeEventListener("keydown", onKeyDown, true);
      target.removeEventListener("keyup", onKeyUp, true);
      target.removeEventListener("blur", reset);
    },
  };
}

let pageService: SpaceKeyService | null = null;

/** The page's one Space key service, started on first use. */
export function spaceKey(): SpaceKeyService {
  pageService ??= createSpaceKeyService();
  return pageService;
}
