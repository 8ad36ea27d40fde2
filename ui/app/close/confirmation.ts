// The page's one pending confirmation for closing the window or leaving the workflow: the close
// and leave flows ask, the dialog that the root draws answers.

export type ConfirmationKind = "close" | "leave";

export interface ConfirmationRequest {
  kind: ConfirmationKind;
  /** Generation tasks this window tracks. */
  total: number;
}

export type ConfirmationListener = (request: ConfirmationRequest | null) => void;

export const CONFIRMATION_CHANGE_EVENT = "pending-close:change";

let pending: { request: ConfirmationRequest; answer: (yes: boolean) => void } | null = null;
const listeners = new Set<ConfirmationListener>();

function announce(): void {
  const request = pending?.request ?? null;
  for (const listener of [...listeners]) listener(request);
  window.dispatchEvent(new CustomEvent(CONFIRMATION_CHANGE_EVENT, { detail: request }));
}

/** Answers whether the user confirmed; a request made while another is pending is answered no. */
export function requestCloseConfirmation(request: ConfirmationRequest): Promise<boolean> {
  if (pending) return Promise.resolve(false);
  return new Promise((resolve) => {
    pending = { request, answer: resolve };
    announce();
  });
}

export function answerCloseConfirmation(yes: boolean): void {
  const answered = pending;
  if (!answered) return;
  pending = null;
  announce();
  answered.answer(yes);
}

/** The listener gets the pending request (or null) at once and on every change. */
export function watchCloseConfirmation(listener: ConfirmationListener): () => void {
  listeners.add(listener);
  listener(pending?.request ?? null);
  return () => void listeners.delete(listener);
}
