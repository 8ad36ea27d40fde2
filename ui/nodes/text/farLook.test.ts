import { textFarLook } from "./model/farLook";

describe("a text node zoomed far out", () => {
  it.each([
    ["inline text", { content: "# 标题" }, { lines: true }],
    ["a stored script", { content: "", script: { md5: "0123456789abcdef0123456789abcdef", ext: "txt" } }, { lines: true }],
    ["inline text in a colour of its own", { content: "x", backgroundColor: "#7c3aed" }, { fill: "#7c3aed", lines: true }],
    ["an empty text", { content: "" }, { lines: false }],
    ["an empty text in a colour of its own", { content: "", backgroundColor: "#7c3aed" }, { fill: "#7c3aed", lines: false }],
    ["an empty colour", { content: "x", backgroundColor: "" }, { lines: true }],
  ])("%s", (_name, data, look) => {
    expect(textFarLook(data)).toEqual(look);
  });
});
