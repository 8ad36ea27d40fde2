import { FakeCanvasFiles, FakeMediaCommands, node, saved } from "../testSupport";
import { createMediaRegisters } from "./mediaRegisters";

function setup(content?: Record<string, unknown>) {
  const files = new FakeCanvasFiles();
  if (content) files.open("wf", content);
  const commands = new FakeMediaCommands();
  let clock = 1000;
  const registers = createMediaRegisters({ files, commands, now: () => clock });
  return { files, commands, registers, image: registers.image, tick: (ms: number) => (clock += ms) };
}

const storedEntry = (md5: string, extra: Record<string, unknown> = {}) => ({
  md5,
  ext: "png",
  path: `/old/${md5}.png`,
  name: `${md5}.png`,
  size: 5,
  refs: ["n1"],
  createdAt: 1,
  ...extra,
});

describe("loading a manifest", () => {
  it("keeps the later of two entries with the same md5 and skips malformed ones", async () => {
    const { image } = setup({
      "image-manifest": [storedEntry("aa", { name: "first.png" }), "junk", { md5: 7 }, storedEntry("bb"), storedEntry("aa", { name: "later.png" })],
    });
    await image.initWorkflow("wf");
    expect(image.getManifest("wf").map((e) => [e.md5, e.name])).toEqual([
      ["bb", "bb.png"],
      ["aa", "later.png"],
    ]);
    expect(image.getVersion("wf")).toBe(1);
  });

  it("stays uninitialised while the canvas file is not open, and never overwrites the stored list", async () => {
    const { files, image } = setup();
    await image.initWorkflow("wf");
    await image.registerExternal("wf", saved("new"));
    expect(files.writes).toEqual([]);
    expect(image.getPath("wf", "new")).toBe("/data/new.png");

    files.open("wf", { "image-manifest": [storedEntry("old")] });
    await image.initWorkflow("wf");
    expect(image.getManifest("wf").map((e) => e.md5)).toEqual(["old", "new"]);
    expect((files.files.get("wf")!["image-manifest"] as { md5: string }[]).map((e) => e.md5)).toEqual(["old", "new"]);
  });

  it("reads the file once per page", async () => {
    const { files, image } = setup({ "image-manifest": [storedEntry("aa")] });
    await image.initWorkflow("wf");
    files.files.get("wf")!["image-manifest"] = [];
    await image.initWorkflow("wf");
    expect(image.getManifest("wf")).toHaveLength(1);
  });
});

describe("storing media", () => {
  it("keeps one entry with its first createdAt and refs when the same content is stored again", async () => {
    const { files, image, commands, tick } = setup({ "image-manifest": [] });
    commands.nextSaved = saved("aa", { name: "cat.png" });
    expect(await image.uploadFromPath("wf", "/home/u/cat.png")).toEqual({ md5: "aa", ext: "png", size: 10 });
    image.syncRefs("wf", [node("n1", "image", { image: { md5: "aa", ext: "png" } })]);
    tick(5000);
    commands.nextSaved = saved("aa", { name: "", size: 0, path: "/moved/aa.png" });
    expect(await image.saveBytes("wf", new Uint8Array([1]), "png", "")).toEqual({ md5: "aa", ext: "png" });

    expect(image.getManifest("wf")).toEqual([
      { md5: "aa", ext: "png", path: "/moved/aa.png", name: "cat.png", size: 10, refs: ["n1"], createdAt: 1000 },
    ]);
    expect(files.writes).toHaveLength(2);
    expect(Object.keys((files.writes[1]!.values["image-manifest"] as object[])[0]!)).toEqual([
      "md5",
      "ext",
      "path",
      "name",
      "size",
      "refs",
      "createdAt",
    ]);
  });

  it("announces a new version only when an entry was added or changed", async () => {
    const { image } = setup({ "image-manifest": [] });
    const seen: string[] = [];
    const unsubscribe = image.subscribeVersion((workflowId) => seen.push(workflowId));
    await image.registerExternal("wf", saved("aa"));
    await image.registerExternal("wf", saved("aa"));
    unsubscribe();
    await image.registerExternal("wf", saved("bb"));
    expect(seen).toEqual(["wf"]);
    expect(image.getVersion("wf")).toBe(2);
  });

  it.each([
    ["image", 0, "文件为空或无法读取：「blank.png」"],
    ["image", 10, null],
    ["script", 0, null],
  ] as const)("takes a chosen %s of %i bytes: %s", async (kind, size, refusal) => {
    const { registers, commands } = setup({});
    commands.pickedPath = "/home/u/blank.png";
    commands.pickedSize = size;
    commands.nextSaved = saved("aa");
    const upload = registers[kind].upload("wf");
    if (refusal) await expect(upload).rejects.toBe(refusal);
    else await expect(upload).resolves.toMatchObject({ md5: "aa" });
    expect(registers[kind].getManifest("wf")).toHaveLength(refusal ? 0 : 1);
  });

  it("answers null when the file dialog is cancelled", async () => {
    const { image } = setup({});
    expect(await image.upload("wf")).toBeNull();
  });

  it("passes a failed storing command on and leaves the manifest alone", async () => {
    const { image, files } = setup({});
    await expect(image.uploadUrl("wf", "http://x", "png", "")).rejects.toThrow("nothing prepared");
    expect(image.getManifest("wf")).toEqual([]);
    expect(files.writes).toEqual([]);
  });
});

describe("removing an entry", () => {
  it("deletes the file, then the entry", async () => {
    const { image, commands, files } = setup({ "image-manifest": [storedEntry("aa"), storedEntry("bb")] });
    await image.initWorkflow("wf");
    await image.removeEntry("wf", "aa");
    expect(commands.deleted).toEqual(["aa"]);
    expect(files.files.get("wf")!["image-manifest"]).toEqual([storedEntry("bb")]);
    await image.removeEntry("wf", "missing");
    expect(commands.deleted).toEqual(["aa"]);
  });

  it("keeps the entry when the deletion fails", async () => {
    const { image, commands } = setup({ "image-manifest": [storedEntry("aa")] });
    await image.initWorkflow("wf");
    commands.deleteFails = true;
    await expect(image.removeEntry("wf", "aa")).rejects.toThrow("删除失败: busy");
    expect(image.getPath("wf", "aa")).toBe("/old/aa.png");
  });

  it("deletes a script file the same way", async () => {
    const { registers, commands } = setup({ "script-manifest": [storedEntry("ss", { ext: "txt" })] });
    await registers.script.initWorkflow("wf");
    await registers.script.removeEntry("wf", "ss");
    expect(commands.deleted).toEqual(["ss"]);
    expect(registers.script.getManifest("wf")).toEqual([]);
  });
});

describe("lookups", () => {
  it.each([
    ["cat.png", "cat"],
    ["archive.tar.gz", "archive.tar"],
    [".hidden", ".hidden"],
    ["noext", "noext"],
  ])("shows %j as %j", async (name, shown) => {
    const { image } = setup({ "image-manifest": [storedEntry("aa", { name })] });
    await image.initWorkflow("wf");
    expect(image.getName("wf", "aa")).toBe(shown);
  });

  it("answers nothing for an unknown md5", () => {
    const { image } = setup({});
    expect([image.getPath("wf", "x"), image.getUrl("wf", "x"), image.getName("wf", "x"), image.getMeta("wf", "x")]).toEqual([
      null,
      null,
      "",
      null,
    ]);
  });

  it("answers the url and meta of a known entry", async () => {
    const { image } = setup({ "image-manifest": [storedEntry("aa")] });
    await image.initWorkflow("wf");
    expect(image.getUrl("wf", "aa")).toBe("asset://localhost//old/aa.png");
    expect(image.getMeta("wf", "aa")).toEqual({ name: "aa.png", ext: "png", size: 5, createdAt: 1 });
  });

  it("counts references of the register's node type, including every image of a result", async () => {
    const { image, registers } = setup({ "image-manifest": [storedEntry("aa"), storedEntry("bb")] });
    await image.initWorkflow("wf");
    const nodes = [
      node("main", "image", { image: { md5: "aa", ext: "png" }, images: [{ md5: "aa", ext: "png" }, { md5: "bb", ext: "png" }] }),
      node("other", "image", { image: null }),
      node("video", "video", { video: { md5: "aa", ext: "mp4" } }),
      node("script", "text", { script: { md5: "aa", ext: "txt" } }),
    ];
    expect(image.collectRefs(nodes, "bb")).toEqual(["main"]);
    expect(registers.script.collectRefs(nodes, "aa")).toEqual(["script"]);
    image.syncRefs("wf", nodes);
    expect(image.getManifest("wf").map((e) => e.refs)).toEqual([["main"], ["main"]]);
  });
});
