// @vitest-environment happy-dom
import { FakeBackend } from "../../test/fakeBackend";
import { FakeStoreBus } from "../../test/fakeStoreBus";
import { loadStoresPage } from "../../test/loadPage";

const WF = "wf-1700000000000";

let bus: FakeStoreBus;
let backend: FakeBackend;

beforeEach(() => {
  bus = new FakeStoreBus();
  bus.seedFile("parvel2-workflows.json", { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  backend = new FakeBackend();
  backend.on("GET", "/api/models", { body: [] });
  backend.on("POST", "/api/auth/guest", { body: { token: "g-1" } });
  vi.useFakeTimers({ now: 1_800_000_000_000 });
});

afterEach(() => {
  vi.useRealTimers();
  delete window.__INITIAL_WORKFLOW_ID__;
  delete window.__INITIAL_VIEW__;
});

/** Starts an application page the way the page's script does, with the backend's start steps. */
async function startPage(label: string, search = "") {
  const bridge = bus.connect(label);
  bridge.handle("workflow_exists", () => true).answer("plugin:window|set_title", null);
  await loadStoresPage(bridge);
  const api = await import("@/backend");
  api.setBackendRuntime({ fetch: backend.fetch, openSocket: backend.openSocket });
  const { provideApplicationServices } = await import("@/app/services");
  provideApplicationServices(api.backendStartSteps);
  const { bootstrapPage } = await import("@/app/bootstrap");
  await bootstrapPage({ label, search }, { application: async () => () => {}, login: vi.fn(), player: vi.fn() }, document.createElement("div"));
  await vi.advanceTimersByTimeAsync(0);
  return api;
}

describe("the backend's start-up steps", () => {
  it("acquire a guest token in the main window only, and open the push socket with it", async () => {
    await startPage(`wf-${WF}`, `?wf=${WF}`);
    expect(backend.requestsTo("/api/auth/guest")).toHaveLength(0);
    expect(backend.sockets).toHaveLength(0);

    const main = await startPage("main");
    expect(backend.requestsTo("/api/auth/guest")).toHaveLength(1);
    expect(main.getTokens().guestToken).toBe("g-1");
    expect(backend.lastSocket()!.url).toMatch(/token=g-1$/);
  });

  it("fetch the catalogue at start, on every socket opening and on every models message", async () => {
    const api = await startPage("main");
    const fetches = () => backend.requestsTo("/api/models").length;
    expect(fetches()).toBe(1);
    const socket = backend.lastSocket()!;
    socket.open();
    await vi.advanceTimersByTimeAsync(0);
    expect(fetches()).toBe(2);
    socket.receive({ type: "models" });
    await vi.advanceTimersByTimeAsync(0);
    expect(fetches()).toBe(3);

    socket.receive({ type: "task", task: { id: "1" }, wallet: { balance: 42 } });
    expect(api.getBalance()).toBe(42);
  });
});
