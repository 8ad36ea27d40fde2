// Whether Alt (or AltGr) is held, for the whole page. Alt itself never reaches the page's other
// key handlers and its default is suppressed, so the window's own Alt behaviour never starts.

let altPressed = false;

export function isAltPressed(): boolean {
  return altPressed;
}

const isAlt = (event: KeyboardEvent) => event.key === "Alt" || event.key === "AltGraph";

function swallow(event: KeyboardEvent): void {
  event.preventDefault();
  event.stopImmediatePropagation();
}

/** Starts following Alt; answers the function that stops it. */
export function startAltTracker(target: Window = window): () => void {
  const onKeyDown = (event: KeyboardEvent) => {
    if (!isAlt(event)) {
      altPressed = false;
      return;
    }
    if (event.repeat) return;
    altPressed = true;
    swallow(event);
  };
  const onKeyUp = (event: KeyboardEvent) => {
    if (!isAlt(event)) return;
    altPressed = false;
    swallow(event);
  };
  const onBlur = () => {
    altPressed = false;
  };
  target.addEventListener("keydown", onKeyDown, true);
  target.addEventListener("keyup", onKeyUp, true);
  target.addEventListener("blur", onBlur);
  return () => {
    target.removeEventListener("keydown", onKeyDown, true);
    target.removeEventListener("keyup", onKeyUp, true);
    target.removeEventListener("blur", onBlur);
    altPressed = false;
  };
}
