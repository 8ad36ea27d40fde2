import { jsonTextBytes } from "./nodeContent";

describe("the bytes a text takes in an answer", () => {
  it.each([
    ["plain ASCII", "abc"],
    ["the short escapes", '"\\\b\f\n\r\t'],
    ["other control characters and DEL", "\u0000\u0001\u001f\u007f"],
    ["two- and three-byte characters", "é文\u2028"],
    ["a surrogate pair", "😀"],
    ["lone surrogates", "\ud800x\udc00"],
    ["a high surrogate at the end", "a\ud83d"],
    ["the empty text", ""],
  ])("are those JSON writes and UTF-8 sends: %s", (_name, text) => {
    expect(jsonTextBytes(text)).toBe(new TextEncoder().encode(JSON.stringify(text)).length);
  });
});
