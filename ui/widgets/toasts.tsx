// Toast notifications: top centre, 74 px below the window's top, coloured by kind, each closable.
// A toast given an id replaces the earlier toast of that id. Toasts show failures' texts, which
// may come from a peer and be megabytes long: only their start reaches the toast.

import { Toaster, toast } from "sonner";
import { textHead } from "@/kit";

export type ToastKind = "success" | "info" | "warning" | "error" | "loading";

export interface ToastOptions {
  id?: string | number;
  description?: string;
  /** Milliseconds; Infinity keeps the toast until it is closed. */
  duration?: number;
}

export const TOAST_OFFSET_PX = 74;

/** More than any message of the page's own, with a backend's answer of 500 characters in it, needs. */
export const TOAST_TEXT_MAX_CHARS = 1_000;

export function AppToaster() {
  return <Toaster position="top-center" offset={TOAST_OFFSET_PX} richColors closeButton theme="system" />;
}

export function showToast(kind: ToastKind, message: string, options: ToastOptions = {}): string | number {
  const shown = options.description === undefined ? options : { ...options, description: textHead(options.description, TOAST_TEXT_MAX_CHARS) };
  return toast[kind](textHead(message, TOAST_TEXT_MAX_CHARS), shown);
}

export function dismissToast(id: string | number): void {
  toast.dismiss(id);
}
