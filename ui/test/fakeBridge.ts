// A stand-in for the desktop shell: records every call, answers from scripted handlers and
// delivers events. Install it into the bridge module with setBridgeTransport(fake.transport).

import type { BridgeTransport, EventHandler, InvokeArgs } from "../native/bridge";

export type CommandHandler = (args: InvokeArgs) => unknown;

export interface RecordedCall {
  command: string;
  args: InvokeArgs;
}

/** Windows whose pages the shell lets call commands but not listen to events. */
const LABELS_WITHOUT_EVENTS = new Set(["login-window"]);

export class FakeBridge {
  readonly calls: RecordedCall[] = [];
  private readonly handlers = new Map<string, CommandHandler>();
  private readonly listeners = new Map<string, Set<EventHandler>>();

  readonly transport: BridgeTransport;

  constructor(readonly label = "main") {
    this.transport = {
      label,
      invoke: (command, args) => this.invoke(command, args),
      listen: (event, handler) => this.listen(event, handler),
    };
  }

  /** Answers the command with the handler's value; a thrown value becomes the rejection. */
  handle(command: string, handler: CommandHandler): this {
    this.handlers.set(command, handler);
    return this;
  }

  answer(command: string, value: unknown): this {
    return this.handle(command, () => value);
  }

  fail(command: string, message: string): this {
    return this.handle(command, () => {
      throw message;
    });
  }

  callsOf(command: string): InvokeArgs[] {
    return this.calls.filter((call) => call.command === command).map((call) => call.args);
  }

  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.listeners.get(event) ?? [])]) handler({ event, payload });
  }

  listenerCount(event: string): number {
    return this.listeners.get(event)?.size ?? 0;
  }

  private async invoke(command: string, args: InvokeArgs): Promise<unknown> {
    this.calls.push({ command, args });
    const handler = this.handlers.get(command);
    if (!handler) throw `未模拟的命令: ${command}`;
    return handler(args);
  }

  private listen(event: string, handler: EventHandler): () => void {
    if (LABELS_WITHOUT_EVENTS.has(this.label)) throw new Error(`event.listen not allowed on window ${this.label}`);
    let set = this.listeners.get(event);
    if (!set) this.listeners.set(event, (set = new Set()));
    set.add(handler);
    return () => set.delete(handler);
  }
}
