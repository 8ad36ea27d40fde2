import { createMediaRegisters } from "../file/mediaRegisters";
import { createCanvasStore } from "../store/canvasStore";
import { FakeCanvasFiles, FakeMediaCommands, node, saved } from "../testSupport";
import type { CanvasNode } from "../model/types";
import { allLibraryItems, clearUnusedAssets, deleteAsset, type AssetDeletionDeps } from "./assetDeletion";
import type { LibraryItem } from "./model/libraryItems";

const WF = "wf-1";
const md5 = (c: string) => c.repeat(32);
const ref = (c: string, ext = "png") => ({ md5: md5(c), ext });

/** A workflow whose manifests hold the files, a canvas with the nodes, and recorded outcomes. */
async function setup(files: { image?: string[]; video?: string[]; audio?: string[] }, nodes: CanvasNode[] = []) {
  const canvasFiles = new FakeCanvasFiles().open(WF, {
    "image-manifest": (files.image ?? []).map((c) => saved(md5(c), { name: `图${c}.png` })),
    "video-manifest": (files.video ?? []).map((c) => saved(md5(c), { ext: "mp4", name: `片${c}.mp4` })),
    "audio-manifest": (files.audio ?? []).map((c) => saved(md5(c), { ext: "mp3", name: `声${c}.mp3` })),
  });
  const commands = new FakeMediaCommands();
  const registers = createMediaRegisters({ files: canvasFiles, commands });
  await Promise.all([registers.image.initWorkflow(WF), registers.video.initWorkflow(WF), registers.audio.initWorkflow(WF)]);
  const store = createCanvasStore();
  store.getState().loadDocument({ nodes, edges: [] }, WF);
  const toasts: string[] = [];
  const asked: [number, string][] = [];
  const released: string[] = [];
  let copied: CanvasNode[] = [];
  let answer = true;
  const deps: AssetDeletionDeps = {
    workflowId: WF,
    registers,
    store,
    confirmDelete: async (count, name) => {
      asked.push([count, name]);
      return answer;
    },
    toast: (kind, message) => toasts.push(`${kind}: ${message}`),
    payloadNodes: async () => copied,
    released: (item) => released.push(item.entry.md5),
  };
  const item = (c: string): LibraryItem => allLibraryItems(registers, WF).find((i) => i.entry.md5 === md5(c))!;
  const stored = () => allLibraryItems(registers, WF).map((i) => `${i.kind}:${i.entry.md5[0]}`);
  const nodeIds = () => store.getState().nodes.map((n) => n.id);
  return {
    deps, store, commands, toasts, asked, released, item, stored, nodeIds,
    answerConfirm: (value: boolean) => (answer = value),
    copy: (nodes: CanvasNode[]) => (copied = nodes),
  };
}

describe("deleting an asset", () => {
  it("asks with the count of users, deletes file, entry and users as one undo step; undo brings back the nodes only", async () => {
    const t = await setup({ image: ["a", "b"] }, [
      node("one", "image", { image: ref("a") }),
      node("many", "image", { image: ref("b"), images: [ref("b"), ref("a")] }),
      node("other", "image", { image: ref("b") }),
      node("clip", "video", { video: ref("a", "mp4") }),
    ]);
    await deleteAsset(t.item("a"), t.deps);
    expect(t.asked).toEqual([[2, "图a"]]);
    expect(t.commands.deleted).toEqual([md5("a")]);
    expect(t.stored()).toEqual(["image:b"]);
    expect(t.nodeIds()).toEqual(["other", "clip"]);
    expect(t.released).toEqual([md5("a")]);

    t.store.getState().undo();
    expect(t.nodeIds()).toEqual(["one", "many", "other", "clip"]);
    expect(t.stored()).toEqual(["image:b"]);
  });

  it("deletes an unused asset without asking", async () => {
    const t = await setup({ audio: ["c"] }, [node("i", "image", { image: ref("c") })]);
    await deleteAsset(t.item("c"), t.deps);
    expect(t.asked).toEqual([]);
    expect(t.stored()).toEqual([]);
    expect(t.nodeIds()).toEqual(["i"]);
    expect(t.store.getState().pastStates).toEqual([]);
  });

  it("refuses while locked nodes use it, counting only the locked ones (hidden ones included)", async () => {
    const t = await setup({ image: ["a"] }, [
      node("free", "image", { image: ref("a") }),
      node("locked", "image", { images: [ref("a")], locked: true, hidden: true }),
    ]);
    await deleteAsset(t.item("a"), t.deps);
    expect(t.toasts).toEqual(["error: 有 1 个已锁定的节点正在使用这个素材,先解锁再删除"]);
    expect([t.asked, t.commands.deleted, t.stored(), t.nodeIds()]).toEqual([[], [], ["image:a"], ["free", "locked"]]);
  });

  it("does nothing when the confirmation is cancelled, and refuses a user locked while it was asked", async () => {
    const t = await setup({ image: ["a"] }, [node("n", "image", { image: ref("a") })]);
    t.answerConfirm(false);
    await deleteAsset(t.item("a"), t.deps);
    expect([t.commands.deleted, t.nodeIds()]).toEqual([[], ["n"]]);

    t.answerConfirm(true);
    t.deps.confirmDelete = async () => {
      t.store.getState().updateNodeData("n", { locked: true });
      return true;
    };
    await deleteAsset(t.item("a"), t.deps);
    expect(t.toasts).toEqual(["error: 有 1 个已锁定的节点正在使用这个素材,先解锁再删除"]);
    expect([t.commands.deleted, t.nodeIds()]).toEqual([[], ["n"]]);
  });

  it("keeps asset and nodes when the file cannot be deleted", async () => {
    const t = await setup({ image: ["a"] }, [node("n", "image", { image: ref("a") })]);
    t.commands.deleteFails = true;
    await deleteAsset(t.item("a"), t.deps);
    expect(t.toasts).toEqual(["error: 删除素材失败: 删除失败: busy"]);
    expect([t.stored(), t.nodeIds(), t.released]).toEqual([["image:a"], ["n"], []]);
  });
});

describe("clearing unused assets", () => {
  it("says so when every asset is in use", async () => {
    const t = await setup({ image: ["a"], video: ["v"] }, [
      node("i", "image", { images: [ref("a")] }),
      node("v", "video", { video: ref("v", "mp4") }),
    ]);
    await clearUnusedAssets(t.deps);
    expect(t.toasts).toEqual(["success: 没有未引用的素材"]);
    expect(t.commands.deleted).toEqual([]);
  });

  it("deletes the unused ones of all kinds in order and keeps those the history or a copied payload names", async () => {
    const t = await setup({ image: ["a", "b", "p"], video: ["v", "f"], audio: ["s", "u"] }, [
      node("keep", "image", { image: ref("a") }),
      node("gone", "video", { video: ref("v", "mp4") }),
    ]);
    // "gone" deleted: its video is named only by the past; an undone edit leaves "f" in the future.
    t.store.getState().removeNodes(["gone"]);
    t.store.getState().addNode(node("later", "video", { video: ref("f", "mp4") }));
    t.store.getState().undo();
    t.copy([node("copied", "image", { images: [ref("p")] }), node("sound", "audio", { audio: ref("s", "mp3") })]);

    await clearUnusedAssets(t.deps);
    expect(t.commands.deleted).toEqual([md5("b"), md5("u")]);
    expect(t.stored()).toEqual(["image:a", "image:p", "video:v", "video:f", "audio:s"]);
    expect(t.released).toEqual([md5("b"), md5("u")]);
    expect(t.toasts).toEqual(["success: 已清除 2 个未引用的素材"]);
  });

  it("goes on past a failed deletion and reports the count of both", async () => {
    const t = await setup({ image: ["a", "b"] });
    const original = t.commands.deleteMediaFile.bind(t.commands);
    t.commands.deleteMediaFile = async (kind: string, workflowId: string, sum: string) => {
      if (sum === md5("a")) throw "文件被占用";
      return original(kind, workflowId, sum);
    };
    await clearUnusedAssets(t.deps);
    expect(t.stored()).toEqual(["image:a"]);
    expect(t.toasts).toEqual(["error: 已清除 1 个,1 个删除失败"]);
  });
});
