// The agent service's address. A test build hands the page a port of its own, so that test
// files running side by side each reach their own stand-in.

export const AGENT_PORT = 8787;

declare global {
  interface Window {
    readonly __PARVEL_AGENT_PORT__?: unknown;
  }
}

export function agentSocketUrl(handedPort: unknown = typeof window === "undefined" ? undefined : window.__PARVEL_AGENT_PORT__): string {
  const port = Number.isInteger(handedPort) && (handedPort as number) > 0 && (handedPort as number) < 65536 ? handedPort : AGENT_PORT;
  return `ws://127.0.0.1:${port}/agent`;
}
