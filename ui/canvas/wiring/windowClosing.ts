// Once closing the window has taken the canvas's last save, a change made to the canvas would never
// reach its file: whoever answers for a change as done (the agent's tools) refuses it from then on.

let closing = false;

/** From the last save's taking until the window goes, or until closing it failed and it stays. */
export function setWindowClosing(value: boolean): void {
  closing = value;
}

export function isWindowClosing(): boolean {
  return closing;
}
