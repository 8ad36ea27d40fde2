// @vitest-environment happy-dom
import { FakeStoreBus } from "../test/fakeStoreBus";
import { openStoresWindow } from "../test/loadPage";
import { STORE_WRITE_RETRY_MS } from "./delayedWriter";

type Stores = Awaited<ReturnType<typeof openStoresWindow>>["stores"];
const entry = { id: "wf-1234", name: "工作流 1", createdAt: 1, updatedAt: 1 };

const APP = "parvel2-store.json";
const INDEX = "parvel2-workflows.json";

let bus: FakeStoreBus;

const openPage = (label = "main") => openStoresWindow(bus, label);

beforeEach(() => {
  bus = new FakeStoreBus();
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("start-up", () => {
  it("caches the fixed keys only, so values of other keys stay unread", async () => {
    bus.seedFile(APP, { "last-view": "home", "auth-token": "t", "canvas-viewport:wf-1234": { x: 1, y: 2, zoom: 1 } });
    bus.seedFile(INDEX, { index: [{ id: "wf-1234", name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
    const { stores } = await openPage();
    expect(stores.getStoreValue("last-view")).toBe("home");
    expect(stores.getStoreValue("auth-token")).toBe("t");
    expect(stores.getStoreValue("canvas-viewport:wf-1234")).toBeUndefined();
    expect(stores.getWorkflowIndex().map((w) => w.id)).toEqual(["wf-1234"]);
  });

  it("finds a viewport written in this page, but not one written before a restart", async () => {
    const first = await openPage();
    first.stores.setStoreValue("canvas-viewport:wf-1234", { x: 5, y: 6, zoom: 2 });
    expect(first.stores.getStoreValue("canvas-viewport:wf-1234")).toEqual({ x: 5, y: 6, zoom: 2 });
    await first.stores.flushStores();

    bus.restartProcess();
    const second = await openPage();
    expect(second.stores.getStoreValue("canvas-viewport:wf-1234")).toBeUndefined();
  });

  it("runs on the cache alone when a store file cannot be opened", async () => {
    bus.setFailing(APP, "load");
    const { stores } = await openPage();
    stores.setStoreValue("last-workflow", "wf-1234");
    await vi.advanceTimersByTimeAsync(1000);
    await expect(stores.flushStores()).resolves.toBeUndefined();
    expect(stores.getStoreValue("last-workflow")).toBe("wf-1234");
    expect(bus.savedFile(APP)).toBeUndefined();
    expect(stores.isSaveFailing()).toBe(true);
  });
});

describe("delayed writes", () => {
  it("stores a burst of writes 600 ms after the last one", async () => {
    const { stores } = await openPage();
    stores.setStoreValue("last-workflow", "wf-1234");
    await vi.advanceTimersByTimeAsync(500);
    stores.setStoreValue("last-view", "home");
    await vi.advanceTimersByTimeAsync(599);
    expect(bus.savedFile(APP)).toBeUndefined();
    await vi.advanceTimersByTimeAsync(1);
    expect(bus.savedFile(APP)).toEqual({ "last-workflow": "wf-1234", "last-view": "home" });
  });

  it("stores writes that keep coming at least every 5 s, not only once they stop", async () => {
    const { stores } = await openPage();
    for (let tick = 1; tick <= 20; tick++) {
      stores.setStoreValue("generation-tasks", [{ tick }]);
      await vi.advanceTimersByTimeAsync(300);
    }
    // 6 s of writes 300 ms apart: the debounce alone would still be waiting.
    expect(bus.savedValue(APP, "generation-tasks")).toEqual([{ tick: 17 }]);
  });

  it("writes the latest value of a key once", async () => {
    const { bridge, stores } = await openPage();
    stores.setStoreValue("last-view", "home");
    stores.setStoreValue("last-view", "canvas");
    await stores.flushStores();
    expect(bridge.callsOf("plugin:store|set").map((a) => a.value)).toEqual(["canvas"]);
  });

  it("flushStores writes both files at once", async () => {
    const { stores } = await openPage();
    stores.setStoreValue("last-view", "home");
    stores.setWorkflowIndex([{ id: "wf-1234", name: "a", createdAt: 1, updatedAt: 1 }]);
    await stores.flushStores();
    expect(bus.savedValue(APP, "last-view")).toBe("home");
    expect(bus.savedValue(INDEX, "index")).toEqual([{ id: "wf-1234", name: "a", createdAt: 1, updatedAt: 1 }]);
  });

  it("flushes without waiting when the page is hidden", async () => {
    const { stores } = await openPage();
    stores.setStoreValue("last-view", "home");
    window.dispatchEvent(new Event("pagehide"));
    await vi.advanceTimersByTimeAsync(0);
    expect(bus.savedValue(APP, "last-view")).toBe("home");
  });

  it("deletes a key from cache, pending writes and file", async () => {
    bus.seedFile(APP, { "guest-token": "g" });
    const { stores } = await openPage();
    stores.setStoreValue("guest-token", "g2");
    await stores.deleteStoreValue("guest-token");
    expect(stores.getStoreValue("guest-token")).toBeUndefined();
    expect(bus.savedFile(APP)).toEqual({});
    await vi.advanceTimersByTimeAsync(1000);
    expect(bus.savedFile(APP)).toEqual({});
  });
});

describe("save failures", () => {
  it("reports one run of failures, retries the value, and clears the report when saving works", async () => {
    const { stores } = await openPage();
    const events: unknown[] = [];
    stores.subscribeSaveHealth((e) => events.push(e));
    bus.setFailing(APP, "save");

    stores.setStoreValue("auth-token", "secret-token-123");
    await vi.advanceTimersByTimeAsync(600);
    stores.setStoreValue("last-view", "home");
    await vi.advanceTimersByTimeAsync(600);
    expect(events).toHaveLength(1);
    expect(events[0]).toMatchObject([{ path: APP, reading: false }]);
    await expect(stores.flushStores()).rejects.toContain("save");

    bus.setFailing(APP, "save", false);
    await stores.flushStores();
    expect(bus.savedFile(APP)).toEqual({ "auth-token": "secret-token-123", "last-view": "home" });
    expect(events).toEqual([events[0], []]);
  });

  it.each([
    [APP, (stores: Stores) => stores.setStoreValue("last-view", "home"), "last-view", "home"],
    [INDEX, (stores: Stores) => stores.setWorkflowIndex([entry]), "index", [entry]],
  ])("writes what %s could not take on its own once it can, with no further change", async (file, change, key, value) => {
    const { stores } = await openPage();
    bus.setFailing(file, "save");
    change(stores);
    await vi.advanceTimersByTimeAsync(600 + STORE_WRITE_RETRY_MS * 3);
    expect(bus.savedFile(file)).toBeUndefined();

    bus.setFailing(file, "save", false);
    await vi.advanceTimersByTimeAsync(STORE_WRITE_RETRY_MS);
    expect(bus.savedValue(file, key)).toEqual(value);
  });

  it.each([
    ["resolves once it is stored", false, "resolved"],
    ["rejects when it fails", true, "rejected: 模拟的存储失败 (save): parvel2-store.json"],
  ])("flushStores waits for the timer's write under way and %s", async (_name, failing, outcome) => {
    const { bridge, stores } = await openPage();
    bus.setFailing(APP, "save", failing);
    const hold = bus.holdWrites(bridge, APP);
    stores.setStoreValue("last-view", "home");
    await vi.advanceTimersByTimeAsync(600);
    await hold.reached;

    const settled = vi.fn();
    const flushed = stores.flushStores().then(
      () => "resolved",
      (error: unknown) => `rejected: ${String(error)}`,
    );
    void flushed.then(settled);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).not.toHaveBeenCalled();

    hold.release();
    expect(await flushed).toBe(outcome);
    expect(bus.savedValue(APP, "last-view")).toBe(failing ? undefined : "home");
  });

  it("never puts a stored value into a report or the console", async () => {
    const logged: unknown[] = [];
    for (const method of ["log", "info", "warn", "error", "debug"] as const) {
      vi.spyOn(console, method).mockImplementation((...args) => void logged.push(...args));
    }
    const { stores } = await openPage();
    const events: unknown[] = [];
    stores.subscribeSaveHealth((e) => events.push(e));
    bus.setFailing(APP, "set");
    stores.setStoreValue("auth-token", "secret-token-123");
    const rejection = await stores.flushStores().catch((error: unknown) => error);
    expect(rejection).toBe("模拟的存储失败 (set): parvel2-store.json");
    expect(events).toHaveLength(1);
    expect(JSON.stringify([events, logged])).not.toContain("secret-token-123");
  });
});

describe("changes from other windows", () => {
  it("applies a subscribed key's change to the cache and tells the listeners", async () => {
    const main = await openPage("main");
    const wf = await openPage("wf-wf-1700000000000");
    const heard: string[] = [];
    const failing = vi.fn(() => {
      throw new Error("listener bug");
    });
    await main.stores.subscribeStoreKeys(["auth-token"], failing);
    await main.stores.subscribeStoreKeys(["auth-token", "guest-token"], (key) => heard.push(key));

    wf.stores.setStoreValue("auth-token", "new-token");
    await wf.stores.flushStores();
    await wf.stores.deleteStoreValue("guest-token");
    wf.stores.setStoreValue("guest-token", "g");
    await wf.stores.flushStores();
    await wf.stores.deleteStoreValue("guest-token");

    expect(main.stores.getStoreValue("auth-token")).toBe("new-token");
    expect(main.stores.getStoreValue("guest-token")).toBeUndefined();
    expect(heard).toEqual(["auth-token", "guest-token", "guest-token"]);
    expect(failing).toHaveBeenCalledTimes(1);
  });

  it("keeps a key this window is about to write", async () => {
    const main = await openPage("main");
    const wf = await openPage("wf-wf-1700000000000");
    const heard = vi.fn();
    await main.stores.subscribeStoreKeys(["settings"], heard);

    main.stores.setStoreValue("settings", { editors: { resolveExe: "/mine" } });
    wf.stores.setStoreValue("settings", { editors: { resolveExe: "/theirs" } });
    await wf.stores.flushStores();
    expect(main.stores.getStoreValue("settings")).toEqual({ editors: { resolveExe: "/mine" } });
    expect(heard).not.toHaveBeenCalled();

    await main.stores.flushStores();
    expect(bus.savedValue(APP, "settings")).toMatchObject({ editors: { resolveExe: "/mine" } });
  });

  it("hands a merged key's other value to its listener even while this window's write is pending", async () => {
    const main = await openPage("main");
    const wf = await openPage("wf-wf-1700000000000");
    const heard: [unknown, boolean][] = [];
    main.stores.subscribeMergedStoreKey("generation-tasks", (value, pendingHere) => heard.push([value, pendingHere]));

    main.stores.setStoreValue("generation-tasks", ["mine"]);
    wf.stores.setStoreValue("generation-tasks", ["theirs"]);
    await wf.stores.flushStores();
    expect(heard).toEqual([[["theirs"], true]]);
    // The cache keeps what this window is about to write until the listener merges.
    expect(main.stores.getStoreValue("generation-tasks")).toEqual(["mine"]);

    await main.stores.flushStores();
    await wf.stores.deleteStoreValue("generation-tasks");
    expect(heard.at(-1)).toEqual([undefined, false]);
    expect(main.stores.getStoreValue("generation-tasks")).toBeUndefined();
  });

  it("never takes over the last view or last workflow", async () => {
    const main = await openPage("main");
    const wf = await openPage("wf-wf-1700000000000");
    main.stores.setStoreValue("last-view", "canvas");
    await main.stores.flushStores();
    await main.stores.subscribeStoreKeys(["settings"], () => {});

    wf.stores.setStoreValue("last-view", "home");
    wf.stores.setStoreValue("last-workflow", "wf-999999");
    await wf.stores.flushStores();
    expect(main.stores.getStoreValue("last-view")).toBe("canvas");
    expect(main.stores.getStoreValue("last-workflow")).toBeUndefined();
  });
});

describe("refreshTokenKeys", () => {
  it("re-reads both tokens, dropping anything but a non-empty text", async () => {
    bus.seedFile(APP, { "auth-token": "old", "guest-token": "guest" });
    const login = await openPage("login-window");
    const main = await openPage("main");
    login.stores.setStoreValue("auth-token", "fresh");
    login.stores.setStoreValue("guest-token", "");
    await login.stores.flushStores();
    expect(main.stores.getStoreValue("auth-token")).toBe("old");

    await main.stores.refreshTokenKeys();
    expect(main.stores.getStoreValue("auth-token")).toBe("fresh");
    expect(main.stores.getStoreValue("guest-token")).toBeUndefined();
  });

  it("leaves a token alone that this window is writing", async () => {
    const login = await openPage("login-window");
    const main = await openPage("main");
    login.stores.setStoreValue("auth-token", "theirs");
    await login.stores.flushStores();
    main.stores.setStoreValue("auth-token", "mine");
    await main.stores.refreshTokenKeys();
    expect(main.stores.getStoreValue("auth-token")).toBe("mine");
  });
});
