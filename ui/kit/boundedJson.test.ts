import { jsonNestingDepth, parseBoundedJson } from "./boundedJson";

describe("JSON text within bounds", () => {
  it.each([
    ["flat values", `1`, 0],
    ["brackets inside strings do not count", `{"text":"[[[{{{","n":[1]}`, 2],
    ["an escaped quote does not end a string", `["a\\"[[[",{"b":[]}]`, 3],
    ["an escaped backslash does", `["a\\\\",[[1]]]`, 3],
  ])("%s", (_name, text, depth) => {
    expect(jsonNestingDepth(text)).toBe(depth);
  });

  it("answers the value, or why it is refused", () => {
    const bounds = { maxChars: 20, maxDepth: 2 };
    expect(parseBoundedJson(`{"a":["[[[["]}`, bounds)).toEqual({ ok: true, value: { a: ["[[[["] } });
    expect(parseBoundedJson(`[[[1]]]`, bounds)).toEqual({ ok: false, reason: "tooDeep" });
    expect(parseBoundedJson(`"${"x".repeat(20)}"`, bounds)).toEqual({ ok: false, reason: "tooLong" });
    expect(parseBoundedJson(`{"a":`, bounds)).toEqual({ ok: false, reason: "malformed" });
    expect(parseBoundedJson(42, bounds)).toEqual({ ok: false, reason: "notText" });
  });
});
