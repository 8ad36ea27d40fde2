import { FakeBridge } from "../test/fakeBridge";
import { setBridgeTransport } from "./bridge";
import { checkForUpdate, UPDATER_PROGRESS_EVENT, type DownloadEvent } from "./updater";

const info = { rid: 7, version: "1.2.0", currentVersion: "0.0.1", body: "- faster", date: "2026-11-20" };

let bridge: FakeBridge;

beforeEach(() => {
  bridge = new FakeBridge("main");
  setBridgeTransport(bridge.transport);
});

afterEach(() => setBridgeTransport(undefined));

async function offeredUpdate() {
  bridge.answer("plugin:updater|check", info);
  const update = await checkForUpdate();
  if (!update) throw new Error("no update");
  return update;
}

describe("checkForUpdate", () => {
  it("answers null when the application is up to date", async () => {
    bridge.answer("plugin:updater|check", null);
    await expect(checkForUpdate()).resolves.toBeNull();
  });

  it("answers a handle carrying what the check found", async () => {
    const update = await offeredUpdate();
    expect(update).toMatchObject(info);
    expect(bridge.callsOf("plugin:updater|check")).toEqual([{}]);
  });

  it("rejects with the shell's message", async () => {
    bridge.fail("plugin:updater|check", "更新服务返回 HTTP 500");
    await expect(checkForUpdate()).rejects.toBe("更新服务返回 HTTP 500");
  });
});

describe("download and install", () => {
  const sent = [
    { rid: 7, event: "Started", data: { contentLength: 1000 } },
    { rid: 7, event: "Progress", data: { chunkLength: 600 } },
    { rid: 7, event: "Progress", data: { chunkLength: 400 } },
    { rid: 7, event: "Finished", data: {} },
  ];

  it("hands this handle's progress events to the listener in order, without the handle id", async () => {
    const update = await offeredUpdate();
    bridge.handle("plugin:updater|download_and_install", () => {
      bridge.emit(UPDATER_PROGRESS_EVENT, { rid: 8, event: "Started", data: {} });
      for (const payload of sent) bridge.emit(UPDATER_PROGRESS_EVENT, payload);
      return { progressEvents: sent.length };
    });
    const events: DownloadEvent[] = [];
    await update.downloadAndInstall((event) => events.push(event));

    expect(events).toEqual(sent.map(({ rid: _rid, ...event }) => event));
    expect(bridge.callsOf("plugin:updater|download_and_install")).toEqual([{ rid: 7 }]);
    expect(bridge.listenerCount(UPDATER_PROGRESS_EVENT)).toBe(0);
  });

  it("settles only once the events sent before the answer have all arrived", async () => {
    const update = await offeredUpdate();
    bridge.handle("plugin:updater|download", () => {
      bridge.emit(UPDATER_PROGRESS_EVENT, sent[0]);
      return { progressEvents: 2 };
    });
    const events: DownloadEvent[] = [];
    let settled = false;
    const download = update.download((event) => events.push(event)).then(() => (settled = true));

    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(settled).toBe(false);
    bridge.emit(UPDATER_PROGRESS_EVENT, sent[3]);
    await download;
    expect(events.map((event) => event.event)).toEqual(["Started", "Finished"]);
  });

  it("rejects with the shell's message and stops listening", async () => {
    const update = await offeredUpdate();
    bridge.fail("plugin:updater|download_and_install", "更新包签名无效: 文件签名不符");
    await expect(update.downloadAndInstall(() => {})).rejects.toBe("更新包签名无效: 文件签名不符");
    expect(bridge.listenerCount(UPDATER_PROGRESS_EVENT)).toBe(0);
  });

  it("installs and closes through the handle id", async () => {
    const update = await offeredUpdate();
    bridge.answer("plugin:updater|install", null).answer("plugin:updater|close", null);
    await update.install();
    await update.close();
    expect(bridge.callsOf("plugin:updater|install")).toEqual([{ rid: 7 }]);
    expect(bridge.callsOf("plugin:updater|close")).toEqual([{ rid: 7 }]);
  });
});
