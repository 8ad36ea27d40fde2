import { storeFailureText, STORE_REFUSED_MESSAGE } from "./reportingHandle";
import { wellFormedValue } from "./wellFormed";

describe("the text a store write carries", () => {
  it.each([
    ["a lone high half at the end", "夜景\uD83C", "夜景\uFFFD"],
    ["a lone low half at the start", "\uDFAC夜景", "\uFFFD夜景"],
    ["two high halves in a row", "\uD83C\uD83C🎬", "\uFFFD\uFFFD🎬"],
    ["whole pairs", "夜景🎬🇨🇳", "夜景🎬🇨🇳"],
  ])("replaces %s", (_case, text, written) => {
    expect(wellFormedValue(text)).toBe(written);
  });

  it("reaches texts at any depth, keys included, and gives back a value that needs nothing as it is", () => {
    const value = { index: [{ id: "wf-1", tags: ["周末\uD83C"], extra: { "键\uDC00": 1 } }], n: 1, none: null };
    expect(wellFormedValue(value)).toEqual({ index: [{ id: "wf-1", tags: ["周末\uFFFD"], extra: { "键\uFFFD": 1 } }], n: 1, none: null });
    const fine = { index: [{ id: "wf-1", tags: ["🎬"] }] };
    expect(wellFormedValue(fine)).toBe(fine);
  });
});

describe("a failure of a store write", () => {
  it.each([
    ["invalid args `value` for command `plugin:store|set_if_revision`: invalid JSON value", STORE_REFUSED_MESSAGE],
    ["invalid args `value` for command `plugin:store|set`: JSON nested deeper than 512 levels", STORE_REFUSED_MESSAGE],
    ["保存存储失败: parvel2-workflows.json", "保存存储失败: parvel2-workflows.json"],
  ])("%s is told as %s", (error, told) => {
    expect(storeFailureText(error)).toBe(told);
    expect(storeFailureText(new Error(error))).toBe(told);
  });
});
