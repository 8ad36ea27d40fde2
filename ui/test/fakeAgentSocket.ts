// A stand-in for the page's WebSocket to the agent service: the fake backend's socket, counted as
// it is made, so that a test reaches the one the page opened. `FakeAgentSocket.install()` makes it
// the page's WebSocket.

import { FakeSocket } from "./fakeBackend";

export class FakeAgentSocket extends FakeSocket {
  static readonly created: FakeAgentSocket[] = [];

  constructor(url: string) {
    super(url);
    FakeAgentSocket.created.push(this);
  }

  /** Replaces the global WebSocket until the returned function is called. */
  static install(): () => void {
    FakeAgentSocket.created.length = 0;
    vi.stubGlobal("WebSocket", FakeAgentSocket);
    return () => vi.unstubAllGlobals();
  }

  static last(): FakeAgentSocket | undefined {
    return FakeAgentSocket.created.at(-1);
  }

  /** The sent messages, parsed. */
  messages(): Record<string, unknown>[] {
    return this.sent.map((text) => JSON.parse(text) as Record<string, unknown>);
  }
}
