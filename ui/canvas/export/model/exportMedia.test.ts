import { node } from "../../testSupport";
import { collectExportMedia, type ExportKind, type ManifestLookup } from "./exportMedia";

const md5 = (c: string) => c.repeat(32);

/** Manifest entries by kind and md5; a missing one has no path. */
function manifests(entries: Record<string, { name: string; ext?: string }>): ManifestLookup {
  return (kind: ExportKind, sum: string) => {
    const entry = entries[`${kind}:${sum}`];
    return entry ? { path: `/data/${kind}/${sum}`, name: entry.name, ext: entry.ext ?? "" } : null;
  };
}

const names = (list: { name: string }[]) => list.map((item) => item.name);

describe("export media", () => {
  it("takes each stored video once and numbers repeated names before the extension", () => {
    const nodes = [
      node("v1", "video", { video: { md5: md5("a"), ext: "mp4" } }),
      node("v2", "video", { video: { md5: md5("a"), ext: "mp4" } }),
      node("v3", "video", { video: { md5: md5("b"), ext: "mp4" }, hidden: true }),
      node("v4", "video", { video: { md5: md5("c"), ext: "mp4" } }, { parentId: "g" }),
    ];
    const lookup = manifests({
      [`video:${md5("a")}`]: { name: "clip.mp4" },
      [`video:${md5("b")}`]: { name: " clip.mp4 " },
      [`video:${md5("c")}`]: { name: "clip.mp4" },
    });
    const { videos } = collectExportMedia(nodes, lookup);
    expect(videos).toEqual([
      { md5: md5("a"), name: "clip.mp4", path: `/data/video/${md5("a")}` },
      { md5: md5("b"), name: "clip (2).mp4", path: `/data/video/${md5("b")}` },
      { md5: md5("c"), name: "clip (3).mp4", path: `/data/video/${md5("c")}` },
    ]);
  });

  it("exports an image node's list instead of its main image, and its main image when the list is empty", () => {
    const nodes = [
      node("multi", "image", {
        image: { md5: md5("0"), ext: "png" },
        images: [1, 2, 3].map((i) => ({ md5: md5(String(i)), ext: "png" })),
      }),
      node("single", "image", { image: { md5: md5("4"), ext: "png" }, images: [] }),
    ];
    const lookup = manifests(Object.fromEntries("01234".split("").map((c) => [`image:${md5(c)}`, { name: `${c}.png` }])));
    expect(names(collectExportMedia(nodes, lookup).images)).toEqual(["1.png", "2.png", "3.png", "4.png"]);
  });

  it("leaves out references the manifest lacks or that carry no md5, and keeps the rest", () => {
    const nodes = [
      node("gone", "audio", { audio: { md5: md5("d"), ext: "mp3" } }),
      node("empty", "audio", { audio: null }),
      node("blank", "audio", { audio: { ext: "mp3" } }),
      node("kept", "audio", { audio: { md5: md5("e"), ext: "mp3" } }),
      node("text", "text", { audio: { md5: md5("e"), ext: "mp3" } }),
    ];
    const { audios, videos, images } = collectExportMedia(nodes, manifests({ [`audio:${md5("e")}`]: { name: "a.mp3" } }));
    expect(audios.map((a) => a.md5)).toEqual([md5("e")]);
    expect([videos, images]).toEqual([[], []]);
  });

  it.each([
    ["the manifest's extension", { name: "", ext: "wav" }, "mp3", `${md5("f")}.wav`],
    ["the reference's extension", { name: "  ", ext: "" }, "mp3", `${md5("f")}.mp3`],
    ["no extension at all", { name: "", ext: "" }, "", md5("f")],
  ])("names a file without a name by its md5 with %s", (_, entry, refExt, expected) => {
    const nodes = [node("a", "audio", { audio: { md5: md5("f"), ext: refExt } })];
    expect(names(collectExportMedia(nodes, manifests({ [`audio:${md5("f")}`]: entry })).audios)).toEqual([expected]);
  });

  it.each([
    ["a name without extension", "take", ["take", "take (2)", "take (3)"]],
    ["a name whose only dot leads", ".env", [".env", ".env (2)", ".env (3)"]],
    ["a name with two dots", "a.b.mp4", ["a.b.mp4", "a.b (2).mp4", "a.b (3).mp4"]],
  ])("numbers %s", (_, name, expected) => {
    const nodes = ["1", "2", "3"].map((c) => node(c, "video", { video: { md5: md5(c), ext: "mp4" } }));
    const lookup = manifests(Object.fromEntries(["1", "2", "3"].map((c) => [`video:${md5(c)}`, { name }])));
    expect(names(collectExportMedia(nodes, lookup).videos)).toEqual(expected);
  });

  it("skips a number that an earlier file's own name already holds", () => {
    const nodes = ["1", "2", "3"].map((c) => node(c, "video", { video: { md5: md5(c), ext: "mp4" } }));
    const lookup = manifests({
      [`video:${md5("1")}`]: { name: "x (2).mp4" },
      [`video:${md5("2")}`]: { name: "x.mp4" },
      [`video:${md5("3")}`]: { name: "x.mp4" },
    });
    expect(names(collectExportMedia(nodes, lookup).videos)).toEqual(["x (2).mp4", "x.mp4", "x (3).mp4"]);
  });
});
