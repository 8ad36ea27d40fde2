import type { ParamField } from "@/backend";
import { COUNT_FIELD } from "./countParam";
import { currentParamValues } from "./currentValues";
import type { GenerationKind } from "./kinds";
import { offeredParamFields, type ModelSource } from "./offeredParams";
import { paramGroupTitle, paramTriggerLabel, ratioRectangle, sliderValue, visibleParamFields } from "./paramDisplay";
import { paramValuePatch } from "./valueChange";

const field = (key: string, extra: Partial<ParamField> = {}): ParamField => ({
  key,
  name: "",
  desc: "",
  required: false,
  options: [],
  ignoredWhen: [],
  array: false,
  ...extra,
});
const options = (...values: string[]) => values.map((value) => ({ value, label: value }));

const ratio = field("aspect_ratio", { options: options("1:1", "16:9", "9:16") });
const resolution = field("resolution", { options: [{ value: "1K", label: "标清" }, { value: "2K", label: "高清" }] });
const duration = field("duration", { min: 4, max: 12, perSecond: true });
const n = field("n", { options: options("1", "2") });

describe("offered parameters", () => {
  it.each<[string, GenerationKind, ModelSource, string[]]>([
    ["a backend image model: no n, count appended", "image", { kind: "backend" }, ["aspect_ratio", "count"]],
    ["a custom image model making several", "image", { kind: "custom", multiImage: true }, ["aspect_ratio", "count"]],
    ["a custom image model making one", "image", { kind: "custom", multiImage: false }, ["aspect_ratio"]],
    ["no model at all", "image", null, ["aspect_ratio"]],
    ["a video model keeps its fields", "video", { kind: "backend" }, ["aspect_ratio", "n"]],
  ])("%s", (_case, kind, source, keys) => {
    expect(offeredParamFields(kind, [ratio, n], source).map((f) => f.key)).toEqual(keys);
  });
});

describe("current values", () => {
  it.each<[string, GenerationKind, ParamField[], Record<string, unknown>, Record<string, string>]>([
    ["stored option values win", "image", [ratio, resolution], { params: { aspect_ratio: "9:16", resolution: "2K" }, aspectRatio: "16:9" }, { aspect_ratio: "9:16", resolution: "2K" }],
    ["a stored value no longer offered falls to the legacy field", "image", [ratio], { params: { aspect_ratio: "4:3" }, aspectRatio: "16:9" }, { aspect_ratio: "16:9" }],
    ["then to the first option", "image", [ratio], { params: { aspect_ratio: "4:3" }, aspectRatio: "3:2" }, { aspect_ratio: "1:1" }],
    ["the legacy 1.5K reads as 1K", "image", [resolution], { resolution: "1.5K" }, { resolution: "1K" }],
    ["video ratio serves aspect_ratio", "video", [ratio], { ratio: "9:16" }, { aspect_ratio: "9:16" }],
    ["audio has no legacy fields", "audio", [ratio], { ratio: "9:16", aspectRatio: "9:16" }, { aspect_ratio: "1:1" }],
    ["a range value is written back as a plain number", "video", [duration], { params: { duration: " 08 " } }, { duration: "8" }],
    ["a range value out of range takes the legacy duration", "video", [duration], { params: { duration: "30" }, duration: "10" }, { duration: "10" }],
    ["a range value that is no integer takes the minimum", "video", [duration], { params: { duration: "5.5" }, duration: "15" }, { duration: "4" }],
    ["the image count defaults to one", "image", [COUNT_FIELD], {}, { count: "1张" }],
    ["the image count is the node's", "image", [COUNT_FIELD], { count: "4张" }, { count: "4张" }],
  ])("%s", (_case, kind, fields, data, expected) => {
    expect(currentParamValues(kind, fields, data)).toEqual(expected);
  });
});

describe("writing a change", () => {
  it.each<[string, GenerationKind, Record<string, unknown>, Record<string, string>, boolean, unknown]>([
    ["nothing differs", "image", { params: { aspect_ratio: "16:9" } }, { aspect_ratio: "16:9", count: "1张" }, true, null],
    ["only the count changed", "image", { params: { aspect_ratio: "16:9" } }, { aspect_ratio: "16:9", count: "2张" }, true, { count: "2张" }],
    ["a parameter and the count changed", "image", { count: "2张" }, { aspect_ratio: "9:16", count: "4张" }, true, { count: "4张", params: { aspect_ratio: "9:16" } }],
    ["a value equal to the resolved default is still stored", "image", {}, { aspect_ratio: "1:1", count: "1张" }, true, { params: { aspect_ratio: "1:1" } }],
    ["an emptied map removes params", "image", { params: { aspect_ratio: "1:1" } }, { count: "1张" }, true, { params: undefined }],
    ["video writes its whole map", "video", { params: { duration: "5" } }, { duration: "6", aspect_ratio: "16:9" }, false, { params: { duration: "6", aspect_ratio: "16:9" } }],
    ["an extra stored key makes the maps differ", "audio", { params: { voice: "a", old: "x" } }, { voice: "a" }, false, { params: { voice: "a" } }],
  ])("%s", (_case, kind, data, values, countOffered, patch) => {
    expect(paramValuePatch(kind, data, values, countOffered)).toEqual(patch);
  });
});

describe("showing parameters", () => {
  const mode = field("mode", { options: options("fast", "pro") });
  const quality = field("quality", { options: options("low", "high"), ignoredWhen: ["mode=fast"] });

  it("hides a parameter while its condition holds, and fields with neither options nor range", () => {
    const fields = [mode, quality, field("seed")];
    expect(visibleParamFields(fields, { mode: "fast" }).map((f) => f.key)).toEqual(["mode"]);
    expect(visibleParamFields(fields, { mode: "pro" }).map((f) => f.key)).toEqual(["mode", "quality"]);
  });

  it.each<[string, ParamField[], Record<string, string>, string]>([
    ["option labels and seconds", [resolution, duration, COUNT_FIELD], { resolution: "2K", duration: "6", count: "2张" }, "高清 · 6s · 2张"],
    ["a bare number without perSecond", [field("steps", { min: 1, max: 50 })], { steps: "20" }, "20"],
    ["the first option for a value that is none", [resolution], { resolution: "8K" }, "标清"],
    ["nothing to show", [], {}, "选择参数"],
  ])("labels the trigger: %s", (_case, visible, values, label) => {
    expect(paramTriggerLabel(visible, values)).toBe(label);
  });

  it.each<[Partial<ParamField>, string]>([
    [{ name: "  画面比例 " }, "画面比例"],
    [{ desc: "清晰度：越高越慢" }, "清晰度"],
    [{ desc: "Seed, fixed for repeats" }, "Seed"],
    [{ desc: "：leading stop" }, "k"],
    [{}, "k"],
  ])("titles a group %j as %s", (extra, title) => {
    expect(paramGroupTitle(field("k", extra))).toBe(title);
  });

  it.each<[string, number, number]>([
    ["16:9", 16, 9],
    ["9:16", 9, 16],
    ["1:1", 16, 16],
    ["21:9", 16, 7],
    ["2.35:1", 16, 7],
    ["1:8", 4, 16],
    ["0:0", 12, 12],
    ["auto", 12, 12],
  ])("previews ratio %s as %i×%i", (value, width, height) => {
    expect(ratioRectangle(value)).toEqual({ width, height });
  });

  it.each<[string | undefined, number]>([
    [" 7 ", 7],
    ["12", 12],
    ["13", 4],
    ["5.5", 4],
    ["abc", 4],
    [undefined, 4],
  ])("puts the slider for %j at %i", (value, position) => {
    expect(sliderValue(duration, value)).toBe(position);
  });
});
