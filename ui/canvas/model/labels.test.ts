import { createNode } from "./nodeFactory";
import { nextGroupLabel, withTextKindLabel } from "./labels";
import { node } from "../testSupport";

describe("creation labels", () => {
  const canvas = [node("i1", "image"), node("i2", "image"), node("t1", "text")];

  it.each([
    ["image", "", [], "Image"],
    ["image", "  ", canvas.slice(0, 1), "Image 2"],
    ["image", undefined, canvas, "Image 3"],
    ["video", "", canvas, "Video"],
    ["image", "  Hero shot ", canvas, "Hero shot"],
    ["mystery", "", [], "mystery"],
  ])("a new %s labelled %j among %#", (type, label, existing, expected) => {
    const created = createNode(type, { x: 1, y: 2 }, { label }, { existing, uuid: () => "0123456789abcdef" });
    expect(created.data.label).toBe(expected);
    expect(created.id).toBe(`${type}-0123456789abc`);
  });

  it("keeps a given id", () => {
    expect(createNode("text", { x: 0, y: 0 }, {}, { existing: [], id: "fixed" }).id).toBe("fixed");
  });
});

describe("text kind labels", () => {
  const outlines = [node("a", "text", { kind: "outline" }), node("b", "text", { kind: "outline" }), node("c", "text")];

  it("numbers the third outline after two existing ones", () => {
    expect(withTextKindLabel({ kind: "outline" }, outlines)).toEqual({ kind: "outline", label: "大纲 3" });
  });

  it("reads an unknown kind as text and counts text nodes of that kind only", () => {
    expect(withTextKindLabel({ kind: "poem" }, outlines)).toEqual({ kind: "text", label: "Text 2" });
  });

  it("leaves a label that is present, even a blank one", () => {
    expect(withTextKindLabel({ kind: "script", label: "" }, [])).toEqual({ kind: "script", label: "" });
  });
});

describe("group labels", () => {
  it("counts existing groups from one", () => {
    expect(nextGroupLabel([])).toBe("Group 1");
    expect(nextGroupLabel([node("g", "group"), node("t")])).toBe("Group 2");
  });
});
