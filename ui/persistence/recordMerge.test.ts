import { mergeRecord } from "./recordMerge";

describe("mergeRecord", () => {
  it.each([
    ["follows the stored value where nothing changed here", { a: 1 }, { a: 1 }, ["x"], ["x"]],
    ["takes a changed member and keeps the other side's", { a: 1, b: 1 }, { a: 2, b: 1 }, { a: 1, b: 3 }, { a: 2, b: 3 }],
    ["merges nested members", { m: { w1: "i" } }, { m: { w1: "i", w2: "v" } }, { m: { w1: "a", w3: "x" } }, { m: { w1: "a", w2: "v", w3: "x" } }],
    ["removes a member removed here, keeps one added elsewhere", { a: 1, b: 1 }, { a: 1 }, { a: 1, b: 1, c: 1 }, { a: 1, c: 1 }],
    ["takes a changed object whole over a stored null", { p: { l: 1, t: 2 } }, { p: { l: 3, t: 2 } }, { p: null }, { p: { l: 3, t: 2 } }],
    ["takes a changed list whole", { l: [1] }, { l: [1, 2] }, { l: [0, 1] }, { l: [1, 2] }],
    ["starts from nothing stored", undefined, { a: 1 }, undefined, { a: 1 }],
  ])("%s", (_name, base, local, stored, merged) => {
    expect(mergeRecord(base, local, stored)).toEqual(merged);
  });
});
