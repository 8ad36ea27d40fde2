import { catalogueOf } from "./catalogue";
import { iconSource, letterLogo, sameLogo } from "./logos";
import { chosenCustomModel, chosenOption, chosenServerModel, mergeModelOptions, type CustomModelSummary } from "./modelOptions";
import { readNameCache, recordOptions, trimNameCache } from "./nameCache";

const SVG_BASE64 = btoa(`<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect width="16" height="16"/></svg>`);
const PNG_BASE64 = "iVBORw0KGgo" + "A".repeat(60);

const server = (code: string, more: Record<string, unknown> = {}) => ({ code, name: code, type: "IMAGE", enabled: true, ...more });
const custom = (id: string, more: Partial<CustomModelSummary> = {}): CustomModelSummary => ({
  id,
  name: id,
  type: "IMAGE",
  kinds: [],
  enabled: true,
  ...more,
});

describe("logos", () => {
  it.each<[string, unknown, string | null]>([
    ["a data address as it is", " data:IMAGE/png;BASE64,AAAA ", "data:IMAGE/png;BASE64,AAAA"],
    ["bare base64 of SVG markup", SVG_BASE64, `data:image/svg+xml;base64,${SVG_BASE64}`],
    ["bare base64 with line breaks as PNG", `${PNG_BASE64.slice(0, 30)}\n${PNG_BASE64.slice(30)}`, `data:image/png;base64,${PNG_BASE64}`],
    ["base64 too short to be an image", "iVBORw0KGgo=", null],
    ["SVG markup", "<svg><b/></svg>", "data:image/svg+xml;charset=utf-8,%3Csvg%3E%3Cb%2F%3E%3C%2Fsvg%3E"],
    ["a web address", "https://cdn.example/logo.png", null],
    ["a data address of no image", "data:text/plain;base64,AAAA", null],
    ["no text", 42, null],
  ])("an icon that is %s", (_what, icon, src) => {
    expect(iconSource(icon)).toBe(src);
  });

  it.each<[string, string, { text: string; color: string }]>([
    ["  Flux Pro ", "flux-pro", { text: "F", color: "#34d399" }],
    ["", "a", { text: "?", color: "#fbbf24" }],
    ["😀 smile", "b", { text: "😀", color: "#3b82f6" }],
  ])("the letter of %j coloured by %j", (name, id, logo) => {
    expect(letterLogo(name, id)).toEqual(logo);
  });

  it("counts a missing alt or colour as empty when comparing", () => {
    expect(sameLogo({ kind: "img", src: "s", alt: undefined as never }, { kind: "img", src: "s", alt: "" })).toBe(true);
    expect(sameLogo({ kind: "text", text: "F", color: "#fff" }, { kind: "img", src: "F", alt: "" })).toBe(false);
    expect(sameLogo(null, null)).toBe(true);
  });
});

describe("picker options", () => {
  const catalogue = catalogueOf([
    server("img-a", { name: "  Alpha  ", remark: " fast ", icon: "https://x/y.png" }),
    server("img-off", { enabled: false }),
    server("img-b", { name: " ", provider: "Acme", icon: SVG_BASE64 }),
    server("img-a", { name: "duplicate" }),
    server("vid-text", { type: "VIDEO", kinds: ["text"] }),
    server("vid-any", { type: "VIDEO", kinds: [] }),
    "not a record",
  ]);

  it("lists enabled server models in order, then custom models whose ids are free", () => {
    const options = mergeModelOptions(catalogue, [custom("img-b", { name: "mine" }), custom("c-1", { name: "  " }), custom("c-off", { enabled: false })], "IMAGE");
    expect(options.map(({ id, name, description }) => [id, name, description])).toEqual([
      ["img-a", "Alpha", "fast"],
      ["img-b", "img-b", "Acme"],
      ["c-1", "未命名模型", "自定义模型"],
    ]);
    expect(options[0]!.logo).toEqual({ kind: "text", text: "A", color: letterLogo("Alpha", "img-a").color });
    expect(options[1]!.logo).toMatchObject({ kind: "img", alt: "img-b" });
  });

  it.each<[string | undefined, string[]]>([
    [undefined, ["vid-text", "vid-any", "c-frames"]],
    ["text", ["vid-text", "vid-any"]],
    ["frames", ["vid-any", "c-frames"]],
  ])("for mode %j offers the video models serving it", (mode, ids) => {
    const options = mergeModelOptions(catalogue, [custom("c-frames", { type: "VIDEO", kinds: ["frames"] })], "VIDEO", mode);
    expect(options.map((option) => option.id)).toEqual(ids);
  });

  it("the chosen model is the one with the id, else the first offered; a server code wins over a custom id", () => {
    const customs = [custom("img-b"), custom("c-1")];
    const options = mergeModelOptions(catalogue, customs, "IMAGE");
    const pick = (id: string | undefined) => {
      const option = chosenOption(options, id);
      return [chosenServerModel(catalogue, option, "IMAGE")?.code, chosenCustomModel(catalogue, customs, option, "IMAGE")?.id];
    };
    expect(pick("img-b")).toEqual(["img-b", undefined]);
    expect(pick("c-1")).toEqual([undefined, "c-1"]);
    expect(pick("gone")).toEqual(["img-a", undefined]);
    expect(chosenOption([], "x")).toBeUndefined();
  });

  it("an answer that is no list is no catalogue", () => {
    expect(catalogueOf({ models: [] })).toBeNull();
    expect(catalogueOf([server("x", { type: "OTHER" })])!.all).toHaveLength(1);
  });
});

describe("model name cache", () => {
  const option = (id: string, name = id) => ({ id, name, description: "", logo: { kind: "text" as const, text: name[0]!, color: "#fff" } });

  it("reads only entries with a name, mending logos and times", () => {
    const cache = readNameCache({
      a: { name: "A", logo: { kind: "img", src: "data:x" }, at: 5 },
      b: { name: "", at: 1 },
      c: { name: "C", logo: { kind: "text" } },
      d: "x",
    });
    expect([...cache]).toEqual([
      ["a", { name: "A", logo: { kind: "img", src: "data:x", alt: "" }, at: 5 }],
      ["c", { name: "C", logo: null, at: 0 }],
    ]);
    expect(readNameCache([1, 2]).size).toBe(0);
  });

  it("changes an entry only when its name or logo differs", () => {
    const cache = readNameCache({});
    expect(recordOptions(cache, [option("a")], 10)).toBe(true);
    expect(recordOptions(cache, [option("a")], 20)).toBe(false);
    expect(recordOptions(cache, [option("a", "Alpha")], 30)).toBe(true);
    expect(cache.get("a")).toMatchObject({ name: "Alpha", at: 30 });
  });

  it("the 301st model pushes out the entry whose last change is oldest", () => {
    const cache = readNameCache(Object.fromEntries(Array.from({ length: 300 }, (_, i) => [`m${i}`, { name: `m${i}`, at: 1000 + ((i * 7) % 300) }])));
    recordOptions(cache, [option("new")], 5000);
    trimNameCache(cache, 300);
    expect(cache.size).toBe(300);
    expect(cache.has("new")).toBe(true);
    expect(cache.has("m0")).toBe(false);
    expect(cache.has("m43")).toBe(true);
  });
});
