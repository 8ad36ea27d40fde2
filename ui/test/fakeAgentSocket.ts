// A stand-in for the page's WebSocket to the agent service: records what the page sends and lets a
// test open, feed and drop the connection. `FakeAgentSocket.install()` makes it the page's WebSocket.

export class FakeAgentSocket {
  static readonly created: FakeAgentSocket[] = [];

  readyState = 0;
  readonly sent: string[] = [];
  onopen: ((event: unknown) => void) | null = null;
  onmessage: ((event: { data: unknown }) => void) | null = null;
  onerror: ((event: unknown) => void) | null = null;
  onclose: ((event: unknown) => void) | null = null;

  constructor(readonly url: string) {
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

  open(): void {
    this.readyState = 1;
    this.onopen?.({});
  }

  /** One text frame from the service; anything but a string is sent as its JSON. */
  receive(frame: unknown): void {
    this.onmessage?.({ data: typeof frame === "string" ? frame : JSON.stringify(frame) });
  }

  /** The connection fails or ends from the far side: an error, then the close. */
  drop(): void {
    this.readyState = 3;
    this.onerror?.({});
    this.onclose?.({});
  }

  send(data: string): void {
    this.sent.push(data);
  }

  /** The sent messages, parsed. */
  messages(): Record<string, unknown>[] {
    return this.sent.map((text) => JSON.parse(text) as Record<string, unknown>);
  }
}
