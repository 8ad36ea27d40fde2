// Toast notifications: top centre, 74 px below the window's top, coloured by kind, each closable.
// A toast given an id replaces the earlier toast of that id.

import { Toaster, toast } from "sonner";

export type ToastKind = "success" | "info" | "warning" | "error" | "loading";

export interface ToastOptions {
  id?: string | number;
  description?: string;
  /** Milliseconds; Infinity keeps the toast until it is closed. */
  duration?: number;
}

export const TOAST_OFFSET_PX = 74;

export function AppToaster() {
  return <Toaster position="top-center" offset={TOAST_OFFSET_PX} richColors closeButton theme="system" />;
}

export function showToast(kind: ToastKind, message: string, options: ToastOptions = {}): string | number {
  return toast[kind](message, options);
}

export function dismissToast(id: string | number): void {
  toast.dismiss(id);
}
