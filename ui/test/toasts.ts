// The toasts shown from now on. The toast library lives outside the page's module sets (tests share
// one copy), so its history is read from the point the watch began.

import { toast } from "sonner";

export interface ShownToast {
  type: string | undefined;
  title: string;
  duration: number | undefined;
  description?: string;
}

export function watchToasts(): () => ShownToast[] {
  const start = toast.getHistory().length;
  return () =>
    toast
      .getHistory()
      .slice(start)
      .map((entry) => ({
        type: "type" in entry ? entry.type : undefined,
        title: "title" in entry ? String(entry.title) : "",
        duration: "duration" in entry ? entry.duration : undefined,
        description: "description" in entry && entry.description !== undefined ? String(entry.description) : undefined,
      }));
}
