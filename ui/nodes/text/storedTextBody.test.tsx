// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import type { NodeBodyProps } from "@/canvas";
import { FakeStoreBus } from "../../test";
import { blockFormIndex } from "../../test/blockIndexWriter";
import { loadStoresPage } from "../../test/loadPage";

let detail = false;
vi.mock("../detail", async (original) => ({ ...(await original<object>()), useNodeDetail: () => detail }));

afterEach(() => {
  cleanup();
  detail = false;
});

const WF = "wf-1700000000000";
const TEXT = "Rain on the empty street.";

const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/**
 * The workflow opened in a page of its own and its stored text's node drawn, as the canvas draws
 * it; the text (ASCII) is one block, as the index has a text of one line.
 */
async function drawStoredTextNode(text = TEXT) {
  const scriptEntry = { md5: "s1", ext: "txt", path: "/d/s1.txt", name: "剧本.txt", size: text.length, refs: [], createdAt: 1 };
  const textNode = { id: "t", type: "text", position: { x: 0, y: 0 }, data: { label: "剧本", kind: "script", script: { md5: "s1", ext: "txt" } } };
  const bus = new FakeStoreBus();
  bus.seedFile("parvel2-workflows.json", { index: [{ id: WF, name: "工作流 1", createdAt: 1, updatedAt: 1 }] });
  bus.seedFile(`canvases/${WF}/canvas.json`, { data: { nodes: [textNode], edges: [] }, "script-manifest": [scriptEntry] });
  const bridge = bus.connect();
  bridge.answer("text_block_index", blockFormIndex([{ byteStart: 0, byteLen: text.length, cuStart: 0, cuLen: text.length }]));
  bridge.handle("read_text_range", ({ start, len }) => text.slice(Number(start), Number(start) + Number(len)));
  bridge.answer("read_text_file", text);
  const stores = await loadStoresPage(bridge);
  await stores.initStores();
  const canvas = await import("@/canvas");
  await canvas.openWorkflowInCanvas(WF);
  const { TextNodeBody } = await import("./components/TextNodeBody");
  const props = { id: "t", type: "text", data: canvas.canvasStore.getState().nodes[0]!.data, selected: false } as unknown as NodeBodyProps;
  const drawn = () => (
    <ReactFlowProvider>
      <TextNodeBody {...props} />
    </ReactFlowProvider>
  );
  const view = render(drawn());
  await flush();
  return { bridge, view, redraw: () => view.rerender(drawn()) };
}

describe("a stored text's node", () => {
  it("loads the text's block index as soon as it is drawn, and reads its text only once it has its detail", async () => {
    const { bridge, view, redraw } = await drawStoredTextNode();
    expect(bridge.callsOf("text_block_index")).toEqual([{ path: "/d/s1.txt" }]);
    expect(bridge.callsOf("read_text_range")).toEqual([]);
    expect(view.container.querySelector(".text-node__lines")).not.toBeNull();

    detail = true;
    redraw();
    await flush();
    await flush();
    // The list finds the index loaded: one call in all.
    expect(bridge.callsOf("text_block_index")).toHaveLength(1);
    expect(bridge.callsOf("read_text_range")).toEqual([{ path: "/d/s1.txt", start: 0, len: TEXT.length }]);
    expect(view.container.querySelector("[data-block]")?.textContent).toContain(TEXT);
  });

  // Its lines ending in carriage returns alone, the text is one line to the index, so one block
  // holds all its paragraphs.
  it("opens its editor at the later paragraph double-clicked in a text with old Mac line ends", async () => {
    detail = true;
    const text = "First paragraph.\r\rSecond one, in the rain,\rover two lines.\r\rThird.";
    const { view } = await drawStoredTextNode(text);
    await flush();
    const paragraphs = view.container.querySelectorAll("[data-block] > p");
    expect(paragraphs).toHaveLength(3);
    fireEvent.doubleClick(paragraphs[1]!);
    await flush();
    expect(view.container.querySelector("textarea")!.selectionStart).toBe(text.indexOf("Second"));
  });

  it("opens the preview's editor at the later paragraph double-clicked, as the node's", async () => {
    detail = true;
    const text = "First paragraph.\r\rSecond one, in the rain,\rover two lines.\r\rThird.";
    const { view } = await drawStoredTextNode(text);
    // The preview's list takes its width from its element, which the test page does not lay out.
    const width = vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800);
    fireEvent.click(view.container.querySelector(".text-node")!, { altKey: true });
    await flush();
    await flush();
    const paragraphs = document.querySelectorAll('[aria-label="全屏预览"] [data-block] > p');
    expect(paragraphs).toHaveLength(3);
    fireEvent.doubleClick(paragraphs[1]!);
    await flush();
    expect(document.querySelector<HTMLTextAreaElement>("textarea.reading-body__editor")!.selectionStart).toBe(text.indexOf("Second"));
    width.mockRestore();
  });
});
