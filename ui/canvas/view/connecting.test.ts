import { node } from "../testSupport";
import { canvasStore } from "../store/canvasStore";
import { connectFromStart } from "./connecting";

function showCanvas(textContent: string, imagePrompt?: string) {
  const image = imagePrompt === undefined ? {} : { prompt: imagePrompt };
  canvasStore.getState().loadDocument({ nodes: [node("t", "text", { content: textContent }), node("i", "image", image)], edges: [] }, "wf-1");
}

const promptOf = (id: string) => canvasStore.getState().nodes.find((n) => n.id === id)!.data.prompt;

describe("connecting from a drag's start node", () => {
  it.each([
    ["a letter surrounded by blanks fills a missing prompt", "  x \n", undefined, "x"],
    ["a letter surrounded by blanks fills a blank prompt", " x ", "   ", "x"],
    ["a prompt that holds text is kept", "a fox", "a cat", "a cat"],
    ["a blank text leaves the prompt missing", "   ", undefined, undefined],
  ])("%s", (_what, content, prompt, expected) => {
    showCanvas(content, prompt);
    expect(connectFromStart("t", "i", false)).toBe(true);
    expect(promptOf("i")).toBe(expected);
    // The edge and the prompt are one undo step.
    expect(canvasStore.getState().pastStates).toHaveLength(1);
  });

  it.each([
    ["an output handle", false, ["t", "i"], "x"],
    ["an input handle", true, ["i", "t"], undefined],
  ])("a drag begun at %s runs the edge accordingly (and only a text source gives a prompt)", (_where, startedAtInput, ends, prompt) => {
    showCanvas("x");
    connectFromStart("t", "i", startedAtInput);
    const [edge] = canvasStore.getState().edges;
    expect([edge!.source, edge!.target]).toEqual(ends);
    expect(edge!.type).toBe("animated");
    expect(edge!.id).toMatch(new RegExp(`^e-${ends[0]}-${ends[1]}-[0-9a-f]{13}$`));
    expect(promptOf("i")).toBe(prompt);
  });

  it("a second edge between the same handles is ignored", () => {
    showCanvas("x");
    connectFromStart("t", "i", false);
    expect(connectFromStart("t", "i", false)).toBe(false);
    expect(canvasStore.getState().edges).toHaveLength(1);
  });
});
