import { customTaskVariables, placeholderTexts, variableMap } from "./variables";

describe("the variables of a run", () => {
  it("keys rows by their trimmed key, later rows and then extra values winning", () => {
    const map = variableMap(
      [
        { key: " a ", value: "1" },
        { key: "", value: "dropped" },
        { key: "a", value: "2" },
        { key: "__proto__", value: "kept as a key" },
        { key: "list", value: ["x"] },
      ],
      { list: "over", n: 1 },
    );
    expect(map).toEqual({ a: "2", ["__proto__"]: "kept as a key", list: "over", n: 1 });
    expect(Object.getPrototypeOf(map)).toBe(Object.prototype);
  });

  it("gives placeholders text: JSON for anything but text, nothing for absent values", () => {
    const texts = placeholderTexts({ s: "t", l: ["a", "b"], n: 3, z: null, u: undefined, " ": "blank" });
    expect(Object.fromEntries(texts)).toEqual({ s: "t", l: '["a","b"]', n: "3" });
  });
});

describe("the variables of a task", () => {
  const paramsJson = JSON.stringify([
    { key: " images ", array: true },
    { key: "videos", array: true },
    { key: "audios", array: true },
    { key: "size", options: [{ value: "1" }] },
  ]);

  it.each([
    ["a text value of a list key becomes one item", [{ key: "images", value: "a.png" }], {}, { images: ["a.png"] }],
    ["blank items are dropped", [{ key: "images", value: [" ", "b.png"] }], {}, { images: ["b.png"] }],
    ["a list key left empty is left out", [{ key: "videos", value: " " }, { key: "audios", value: [] }], {}, {}],
    ["other rows stay as they are", [{ key: "size", value: " 1 " }], {}, { size: " 1 " }],
    ["the node's values win", [{ key: "images", value: "a" }, { key: "size", value: "1" }], { size: "2", images: ["c"] }, { size: "2", images: ["c"] }],
    ["an empty list from the node is left out", [{ key: "images", value: "a" }], { images: [] }, {}],
  ])("%s", (_case, vars, values, expected) => {
    expect(customTaskVariables({ vars, paramsJson }, values)).toEqual(expected);
  });

  it("treats every key as plain when the definition is unreadable", () => {
    expect(customTaskVariables({ vars: [{ key: "images", value: "" }], paramsJson: "[oops" }, {})).toEqual({ images: "" });
  });
});
