import { importFiles } from "./importFiles";
import { fakeServices, fakeView, settle, stored } from "./testSupport";

const MIB = 1024 * 1024;

/** A storing command the test finishes by hand, per path. */
function heldStores() {
  const held = new Map<string, { resolve: (v: ReturnType<typeof stored>) => void; reject: (e: unknown) => void }>();
  let running = 0;
  let mostAtOnce = 0;
  const storeFile = (_kind: string, _wf: string, path: string) =>
    new Promise<ReturnType<typeof stored>>((resolve, reject) => {
      mostAtOnce = Math.max(mostAtOnce, ++running);
      const done = () => running--;
      held.set(path, { resolve: (v) => (done(), resolve(v)), reject: (e) => (done(), reject(e)) });
    });
  return { held, storeFile, mostAtOnce: () => mostAtOnce };
}

describe("importing files at a point", () => {
  it("skips the oversized image and the empty medium with a toast each and places the rest from the snapped drop point", async () => {
    const sizes = { "/d/big.png": 21 * MIB, "/d/film.mp4": 2048 * MIB, "/d/blank.mp3": 0, "/d/notes.txt": 1024, "/d/empty.md": 0 } as Record<
      string,
      number
    >;
    const services = fakeServices({ fileSizes: async (paths) => paths.map((p) => sizes[p]!) });
    const view = fakeView(services.store);

    await importFiles(services, view, "wf-1", Object.keys(sizes), { x: 312, y: 257 });

    expect(services.errors).toEqual([
      "文件超过大小上限,已跳过：「big.png」超出 21.0 MB / 上限 20 MB",
      "文件为空或无法读取,已跳过：「blank.mp3」",
    ]);
    const nodes = services.store.getState().nodes;
    expect(nodes.map((n) => [n.type, n.position, n.data.label])).toEqual([
      ["video", { x: 210, y: 210 }, "film"],
      ["text", { x: 240, y: 240 }, "notes"],
      ["text", { x: 270, y: 270 }, "empty"],
    ]);
    expect(nodes[1]!.data.kind).toBe("script");
  });

  it("makes the nodes as one undo step, pending until stored, then references the stored files untracked", async () => {
    const stores = heldStores();
    const services = fakeServices({ storeFile: stores.storeFile });
    await importFiles(services, fakeView(services.store), "wf-1", ["/d/a.png", "/d/b.mp3"], { x: 100, y: 50 });
    const [image, audio] = services.store.getState().nodes;
    expect(services.pending.get(image!.id)).toMatchObject({ status: "saving", url: null });
    expect(services.store.getState().pastStates).toHaveLength(1);

    stores.held.get("/d/a.png")!.resolve(stored("aaa", 42));
    await settle();
    expect(services.pending.get(image!.id)).toBeNull();
    expect(services.pending.get(audio!.id)).not.toBeNull();
    expect(services.store.getState().nodes[0]!.data.image).toEqual({ md5: "aaa", ext: "png", size: 42 });
    expect(services.store.getState().pastStates).toHaveLength(1);

    services.store.getState().undo();
    expect(services.store.getState().nodes).toEqual([]);
  });

  it("stores three at a time and reports 3 of 5 after the last one finishes", async () => {
    const stores = heldStores();
    const services = fakeServices({ storeFile: stores.storeFile });
    const paths = ["/d/1.png", "/d/2.png", "/d/3.png", "/d/4.png", "/d/5.png"];
    await importFiles(services, fakeView(services.store), "wf-1", paths, { x: 0, y: 0 });
    await settle();
    expect([...stores.held.keys()]).toEqual(paths.slice(0, 3));

    stores.held.get("/d/1.png")!.reject("图片上传失败: disk full");
    stores.held.get("/d/2.png")!.resolve(stored("m2"));
    await settle();
    stores.held.get("/d/3.png")!.resolve(stored("m3"));
    stores.held.get("/d/4.png")!.resolve(stored("m4"));
    await settle();
    expect(services.errors).toEqual([]);
    stores.held.get("/d/5.png")!.reject(new Error("gone"));
    await settle();

    expect(stores.mostAtOnce()).toBe(3);
    expect(services.errors).toEqual(["上传完成：成功 3 个，失败 2 个"]);
    const first = services.store.getState().nodes[0]!;
    expect(first.data.image).toBeNull();
    expect(services.pending.get(first.id)).toMatchObject({ status: "failed", error: "图片上传失败: disk full" });
  });

  it.each([
    ["a document of no kind", ["/d/report.docx"], async () => [1], false],
    ["an empty list", [], async () => [1], false],
    ["failing file sizes", ["/d/a.png"], async () => Promise.reject("boom"), true],
  ])("does nothing for %s", async (_case, paths, fileSizes, asksSizes) => {
    const sizesAsked = vi.fn(fileSizes);
    const services = fakeServices({ fileSizes: sizesAsked });
    await importFiles(services, fakeView(services.store), "wf-1", paths, { x: 0, y: 0 });
    expect(services.store.getState().nodes).toEqual([]);
    expect(services.errors).toEqual([]);
    expect(sizesAsked).toHaveBeenCalledTimes(asksSizes ? 1 : 0);
  });

  it("without a workflow counts every file as failed without marking the nodes", async () => {
    const storeFile = vi.fn();
    const services = fakeServices({ storeFile });
    await importFiles(services, fakeView(services.store, ""), "", ["/d/a.png"], { x: 0, y: 0 });
    await settle();
    expect(storeFile).not.toHaveBeenCalled();
    expect(services.pending.get(services.store.getState().nodes[0]!.id)).toBeNull();
    expect(services.errors).toEqual(["上传完成：成功 0 个，失败 1 个"]);
  });
});
