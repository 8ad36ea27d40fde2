import { EditorState } from "@codemirror/state";
import { arrayItemLines, syntaxErrorLines } from "./analysis";
import { languageOf } from "./extensions";

const stateOf = (doc: string, language: "json" | "code") => EditorState.create({ doc, extensions: [languageOf(language)] });

describe("what the editor reads from the syntax tree", () => {
  it.each([
    ["a valid definition", '[\n  {"key": "a"}\n]', "json", []],
    ["a missing comma", '[\n  {"key": "a"}\n  {"key": "b"}\n]', "json", [3]],
    ["an object literal as the whole code", "({\n  request: { url: vars.u },\n})", "code", []],
    ["a bare object literal, also one expression", "{\n  request: { url: 'x' }\n}", "code", []],
    ["a statement where an expression belongs", "const a = 1;\n({})", "code", [1]],
  ] as const)("%s", (_, doc, language, lines) => {
    expect(syntaxErrorLines(stateOf(doc, language))).toEqual(lines);
  });

  it("marks nothing when the parse cannot finish within its budget", () => {
    const long = `[${Array.from({ length: 20000 }, (_, i) => `{"key": "k${i}", "options": [1, 2, 3]}`).join(",\n")}`;
    expect(syntaxErrorLines(stateOf(long, "json"), 0)).toBeNull();
  });

  it("finds every line of a listed top-level element", () => {
    const doc = '[\n  {"key": "a"},\n  "size",\n  {\n    "key": "b"\n  }\n]';
    expect(arrayItemLines(stateOf(doc, "json"), [1])).toEqual([3]);
    expect(arrayItemLines(stateOf(doc, "json"), [2, 0])).toEqual([2, 4, 5, 6]);
    expect(arrayItemLines(stateOf('{"a": 1}', "json"), [0])).toEqual([]);
  });
});
