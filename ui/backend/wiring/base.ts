// The backend's base address, as a script of the native side hands it to every page before the
// page's own scripts run (the compiled-in address, or a test build's own). Outside the
// application nothing is handed over and the compiled-in default stands.

const DEFAULT_BACKEND_BASE = "http://127.0.0.1:8000";

declare global {
  interface Window {
    readonly __PARVEL_BACKEND_BASE__?: unknown;
  }
}

export function backendBase(): string {
  const handed = typeof window === "undefined" ? undefined : window.__PARVEL_BACKEND_BASE__;
  return typeof handed === "string" && handed.trim() !== "" ? handed.trim() : DEFAULT_BACKEND_BASE;
}
