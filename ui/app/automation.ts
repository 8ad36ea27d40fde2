// Under WebDriver the end-to-end tests reach the page's state through one global. The web view is
// automation-controlled (navigator.webdriver) only when the shell was started in automation mode,
// so in normal runs the global never exists.

export const AUTOMATION_GLOBAL = "__PARVEL_AUTOMATION__";

export function isAutomated(): boolean {
  return typeof navigator !== "undefined" && navigator.webdriver === true;
}

/** Adds the values to the global; parts of the page expose theirs in any order. */
export function exposeToAutomation(values: Record<string, unknown>, automated = isAutomated()): void {
  if (!automated) return;
  const earlier = (window as unknown as Record<string, Record<string, unknown> | undefined>)[AUTOMATION_GLOBAL];
  Object.defineProperty(window, AUTOMATION_GLOBAL, { value: Object.freeze({ ...earlier, ...values }), configurable: true });
}
