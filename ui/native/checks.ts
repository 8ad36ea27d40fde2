// Page-side checks made before a command is sent. Every rejection of the wrappers is a message text,
// like the errors of the native commands themselves, so callers show both the same way.

import { isDesktop } from "./bridge";

export function desktopOnlyMessage(subject: string): string {
  return `${subject}仅支持桌面版`;
}

export function missingWorkflowMessage(subject: string): string {
  return `${subject}缺少 workflowId`;
}

/** Throws the subject's "desktop only" text outside the desktop application. */
export function requireDesktop(subject: string): void {
  if (!isDesktop()) throw desktopOnlyMessage(subject);
}

export function requireWorkflowId(workflowId: string | null | undefined, subject: string): string {
  if (!workflowId) throw missingWorkflowMessage(subject);
  return workflowId;
}
