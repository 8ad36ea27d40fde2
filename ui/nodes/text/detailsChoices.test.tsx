// @vitest-environment jsdom
// (The sanitiser keeps <details> under jsdom, as the page's engine does; happy-dom's parse drops it.)
import { act, cleanup, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import { canvasStore, type NodeBodyProps } from "@/canvas";
import { node } from "@/canvas/testSupport";
import { TextNodeBody } from "./components/TextNodeBody";
import { detailsChoicesOf } from "./store/detailsChoices";

vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => true }));

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

const DETAILS = "<details><summary>幕后</summary>\n\n幕后的话。\n\n</details>\n\n雨夜。";
const showWorkflow = () =>
  canvasStore.getState().loadDocument(
    { nodes: [node("i", "text", { kind: "text", content: DETAILS }), node("f", "text", { kind: "script", script: { md5: "s1", ext: "txt" } })], edges: [] },
    "wf-1700000000000",
  );
const dataOf = (id: string) => canvasStore.getState().nodes.find((n) => n.id === id)!.data;

it("a details opened in a text node is open again when the node's body is drawn anew", async () => {
  showWorkflow();
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(300);
  const draw = () => {
    const props = { id: "i", type: "text", data: dataOf("i"), selected: false } as unknown as NodeBodyProps;
    const view = render(
      <ReactFlowProvider>
        <TextNodeBody {...props} />
      </ReactFlowProvider>,
    );
    return () => view.container.querySelector<HTMLDetailsElement>("details");
  };
  const first = draw();
  await act(async () => {
    first()!.querySelector("summary")!.click();
    // The browser tells of the toggle in a later task.
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
  expect(first()!.open).toBe(true);
  cleanup();

  expect(draw()()!.open).toBe(true);
});

describe("a text node's details choices", () => {
  beforeEach(showWorkflow);
  const chosen = (id: string) => {
    const choices = detailsChoicesOf(id, dataOf(id));
    choices.set("0:0", true);
    return choices;
  };

  it.each(["i", "f"])("are kept while node %s holds the same text", (id) => {
    const choices = chosen(id);
    canvasStore.getState().updateNodeData(id, { label: "改了名" });
    expect(detailsChoicesOf(id, dataOf(id))).toBe(choices);
  });

  it.each<[string, string, () => void]>([
    ["an inline text changes", "i", () => canvasStore.getState().updateNodeData("i", { content: `${DETAILS}\n\n又一段。` })],
    ["a stored text changes", "f", () => canvasStore.getState().updateNodeData("f", { script: { md5: "s2", ext: "txt" } })],
    [
      "the node is deleted, even when one of its id and text comes back",
      "i",
      () => {
        const deleted = canvasStore.getState().nodes.find((n) => n.id === "i")!;
        canvasStore.getState().removeNodes(["i"]);
        canvasStore.getState().addNode(deleted);
      },
    ],
  ])("go when %s", (_when, id, change) => {
    chosen(id);
    change();
    expect(detailsChoicesOf(id, dataOf(id)).size).toBe(0);
  });
});
