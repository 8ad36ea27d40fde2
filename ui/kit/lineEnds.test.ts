import { describe, expect, it } from "vitest";
import { areaOffset, areaText, withOriginalLineEnds } from "./lineEnds";

/** What a text area does to a value, and an edit made in it. */
const edit = (original: string, change: (held: string) => string) => withOriginalLineEnds(original, change(areaText(original)));

describe("line ends through a text area", () => {
  it.each([
    ["a one-character edit keeps every CRLF", "# 剧本\r\n\r\n- item a\r\n", (t: string) => t.replace("item", "iteXm"), "# 剧本\r\n\r\n- iteXm a\r\n"],
    ["a line typed anew takes the text's usual end", "a\r\nb\r\nc\n", (t: string) => t.replace("b", "b\nnew"), "a\r\nb\r\nnew\r\nc\n"],
    ["mixed ends outside the edit stay as they were", "a\nb\r\nc\rd", (t: string) => t.replace("c", "C"), "a\nb\r\nC\rd"],
    ["a removed line end takes its CRLF along", "a\r\n\r\nb", (t: string) => t.replace("\n\n", "\n"), "a\r\nb"],
    ["a text of line feeds is left alone", "a\nb", (t: string) => `${t}\n`, "a\nb\n"],
    ["an unchanged text comes back whole", "x\r\ny\r", (t: string) => t, "x\r\ny\r"],
  ])("%s", (_name, original, change, expected) => {
    expect(edit(original, change)).toBe(expected);
  });

  it("moves an offset of the text to where the area holds it", () => {
    const text = "ab\r\ncd\r\n\r\nef";
    expect([areaOffset(text, text.indexOf("e")), areaOffset(text, text.indexOf("c")), areaOffset(text, 2)]).toEqual([areaText(text).indexOf("e"), areaText(text).indexOf("c"), 2]);
  });
});
