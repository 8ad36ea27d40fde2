// @vitest-environment happy-dom
import { backendTestBed } from "../../test/fakeBackend";

const bed = backendTestBed();

async function page(stored: Record<string, unknown>) {
  const { api } = await bed.open(stored);
  await api.watchTokenKeys();
  const states: boolean[] = [];
  api.onPushSocketState((open) => states.push(open));
  api.startPushSocket();
  return { api, states };
}

const socketCount = () => bed.backend.sockets.length;

describe("connecting", () => {
  it.each([
    ["the user token before the guest token", { "auth-token": "u 1", "guest-token": "g" }, "ws://127.0.0.1:8000/ws/chat?token=u%201"],
    ["the guest token without a user", { "guest-token": "g/2" }, "ws://127.0.0.1:8000/ws/chat?token=g%2F2"],
  ])("opens with %s", async (_what, stored, url) => {
    const { api } = await page(stored);
    expect(bed.backend.lastSocket()!.url).toBe(url);
    expect(api.isPushSocketOpen()).toBe(false);
    bed.backend.lastSocket()!.open();
    expect(api.isPushSocketOpen()).toBe(true);
  });

  it("opens nothing without a token, and connects once a guest token arrives", async () => {
    const { api } = await page({});
    expect(socketCount()).toBe(0);
    api.setUserToken("u-1");
    expect(bed.backend.lastSocket()!.url).toMatch(/token=u-1$/);
  });

  it("pings every 30 s while open", async () => {
    await page({ "guest-token": "g" });
    const socket = bed.backend.lastSocket()!;
    socket.open();
    await vi.advanceTimersByTimeAsync(90_000);
    expect(socket.sent).toEqual(["ping", "ping", "ping"]);
  });
});

describe("reconnecting", () => {
  /** Seconds, counted from the drop, at which new sockets were made. */
  async function socketsMadeWithin(seconds: number): Promise<number[]> {
    const made: number[] = [];
    for (let second = 1; second <= seconds; second++) {
      const before = socketCount();
      await vi.advanceTimersByTimeAsync(1000);
      if (socketCount() > before) {
        made.push(second);
        // Each try fails before it opens.
        bed.backend.lastSocket()!.drop();
      }
    }
    return made;
  }

  it("waits 1 s after a loss, then 2 s between tries, and 1 s again after an open", async () => {
    const { states } = await page({ "guest-token": "g" });
    bed.backend.lastSocket()!.open();
    bed.backend.lastSocket()!.drop();
    expect(states).toEqual([true, false]);
    expect(await socketsMadeWithin(7)).toEqual([1, 3, 5, 7]);

    await vi.advanceTimersByTimeAsync(2000);
    bed.backend.lastSocket()!.open();
    bed.backend.lastSocket()!.drop();
    expect(await socketsMadeWithin(3)).toEqual([1, 3]);
  });

  it("a login closes the guest socket without a reconnect or a closed state, and opens with the user token", async () => {
    const { api, states } = await page({ "guest-token": "g" });
    const guestSocket = bed.backend.lastSocket()!;
    guestSocket.open();
    api.setUserToken("u-1");
    expect(guestSocket.closedByPage).toBe(true);
    expect(bed.backend.lastSocket()!.url).toMatch(/token=u-1$/);
    await vi.advanceTimersByTimeAsync(5000);
    expect(socketCount()).toBe(2);
    expect(states).toEqual([true]);
  });

  it("another window's login switches this window's socket to the user token", async () => {
    await page({ "guest-token": "g" });
    const other = await bed.open({ "guest-token": "g" }, "wf-1");
    bed.backend.lastSocket()!.open();
    other.api.setUserToken("u-1");
    await vi.advanceTimersByTimeAsync(600);
    expect(bed.backend.sockets.map((socket) => [socket.url.split("=")[1], socket.closedByPage])).toEqual([
      ["g", true],
      ["u-1", false],
    ]);
  });

  it("a logout without a guest token leaves no socket, and nothing reconnects", async () => {
    const { api } = await page({ "auth-token": "u-1" });
    bed.backend.lastSocket()!.open();
    await api.clearUserToken();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(socketCount()).toBe(1);
    expect(api.isPushSocketOpen()).toBe(false);
  });

  it("coming online connects at once when there is no socket", async () => {
    await page({ "guest-token": "g" });
    bed.backend.lastSocket()!.drop();
    window.dispatchEvent(new Event("online"));
    expect(socketCount()).toBe(2);
    await vi.advanceTimersByTimeAsync(1000);
    expect(socketCount()).toBe(2);
  });
});

describe("messages", () => {
  it.each<[string, unknown, number, number]>([
    ["text that is not JSON", "pong", 0, 0],
    ["a JSON array", "[1,2]", 0, 0],
    ["a task message without its task", { type: "task" }, 0, 0],
    ["an unknown type", { type: "chat", text: "hi" }, 0, 0],
    ["a models message", { type: "models" }, 1, 0],
    ["a task message", { type: "task", task: { id: "42", status: "RUNNING" }, wallet: { balance: 80 } }, 0, 1],
    ["a task message longer than any task's news", { type: "task", task: { id: "42", log: "x".repeat(1024 * 1024) } }, 0, 0],
  ])("%s", async (_what, frame, modelsCalls, taskCalls) => {
    const { api } = await page({ "guest-token": "g" });
    const models = vi.fn();
    const task = vi.fn();
    api.onModelsMessage(models);
    api.onTaskMessage(task);
    bed.backend.lastSocket()!.open();
    bed.backend.lastSocket()!.receive(frame);
    expect(models).toHaveBeenCalledTimes(modelsCalls);
    expect(task).toHaveBeenCalledTimes(taskCalls);
    if (taskCalls) expect(task).toHaveBeenCalledWith({ id: "42", status: "RUNNING" }, { balance: 80 });
  });
});
