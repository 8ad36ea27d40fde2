import { createNode } from "../../model/nodeFactory";
import { createCanvasStore } from "../../store/canvasStore";
import { createPendingMediaRegistry, FAILED_MARK_MS, followCanvasNodes, markFailed } from "./pendingMedia";

function registry() {
  const released: string[] = [];
  return { released, pending: createPendingMediaRegistry((url) => released.push(url)) };
}

const saving = (url: string | null) => ({ url, status: "saving" as const, startedAt: 1 });

describe("the pending-media registry", () => {
  it("releases an entry's address when it goes, is replaced by another address, or the registry empties", () => {
    const { pending, released } = registry();
    pending.set("a", saving("blob:a"));
    pending.set("a", saving("blob:a"));
    pending.mark("a", "saving-bytes");
    expect(released).toEqual([]);
    pending.set("a", saving("blob:a2"));
    pending.set("b", saving("blob:b"));
    pending.set("c", saving(null));
    pending.remove("a");
    pending.clear();
    expect(released).toEqual(["blob:a", "blob:a2", "blob:b"]);
    expect(pending.get("c")).toBeNull();
  });

  it("tells subscribers of changes only", () => {
    const { pending } = registry();
    const heard = vi.fn();
    pending.subscribe(heard);
    pending.set("a", saving(null));
    pending.mark("a", "saving-bytes");
    pending.remove("missing");
    pending.mark("missing", "failed");
    pending.removeAll(["missing"]);
    expect(heard).toHaveBeenCalledTimes(2);
    expect(pending.get("a")?.status).toBe("saving-bytes");
  });

  it("drops the entries of nodes that leave the canvas", () => {
    const { pending, released } = registry();
    const store = createCanvasStore();
    const kept = createNode("image", { x: 0, y: 0 }, {}, { existing: [] });
    const gone = createNode("video", { x: 0, y: 0 }, {}, { existing: [] });
    store.getState().addNodes([kept, gone]);
    pending.set(kept.id, saving("blob:kept"));
    pending.set(gone.id, saving("blob:gone"));
    const stop = followCanvasNodes(pending, store);
    store.getState().removeNodes([gone.id]);
    expect(pending.get(gone.id)).toBeNull();
    expect(pending.get(kept.id)).not.toBeNull();
    expect(released).toEqual(["blob:gone"]);
    stop();
  });

  it("keeps a failed mark with its message for 6 s, without clearing a newer entry", () => {
    vi.useFakeTimers();
    try {
      const { pending } = registry();
      markFailed(pending, "a", "保存失败: disk full", 5);
      markFailed(pending, "b", "x", 5);
      expect(pending.get("a")).toEqual({ url: null, status: "failed", startedAt: 5, error: "保存失败: disk full" });
      pending.set("b", saving(null));
      vi.advanceTimersByTime(FAILED_MARK_MS - 1);
      expect(pending.get("a")).not.toBeNull();
      vi.advanceTimersByTime(1);
      expect(pending.get("a")).toBeNull();
      expect(pending.get("b")?.status).toBe("saving");
    } finally {
      vi.useRealTimers();
    }
  });
});
