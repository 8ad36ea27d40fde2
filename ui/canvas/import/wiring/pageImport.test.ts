// @vitest-environment happy-dom
import { setBridgeTransport, type EventHandler } from "@/native/bridge";
import { pagePendingMedia } from "../store/pendingMedia";
import { startMediaImport } from "./pageImport";

describe("the page's media import while a canvas view shows", () => {
  const listeners = new Map<string, EventHandler>();
  beforeEach(() => {
    setBridgeTransport({
      label: "wf-1",
      invoke: async () => null,
      listen(event, handler) {
        listeners.set(event, handler);
        return () => listeners.delete(event);
      },
    });
  });
  afterEach(() => setBridgeTransport(undefined));

  it("hears drops until the view goes, which empties the pending registry and releases its addresses", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => {});
    const stop = startMediaImport();
    expect(listeners.has("window://drag-drop")).toBe(true);
    pagePendingMedia.set("image-1", { url: "blob:pasted", status: "saving", startedAt: 1 });

    stop();
    expect(listeners.has("window://drag-drop")).toBe(false);
    expect(pagePendingMedia.get("image-1")).toBeNull();
    expect(revoke).toHaveBeenCalledWith("blob:pasted");
    revoke.mockRestore();
  });
});
