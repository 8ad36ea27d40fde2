// @vitest-environment happy-dom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { canvasStore, useCanvasStore } from "@/canvas";
import { node } from "@/canvas/testSupport";
import type { ModelChoice } from "..";
import { GenerationPanel, usePanelBasics } from "./components/GenerationPanel";
import { modelChoice } from "./testSupport";

const showPointTooltip = vi.fn();
vi.mock("@/widgets", async (original) => ({
  ...(await original<object>()),
  showPointTooltip: (...args: unknown[]) => showPointTooltip(...args),
}));

let choice: ModelChoice;
// The pickers and the rich field are tested with their owners; here they are plain stand-ins.
vi.mock("..", async (original) => ({
  ...(await original<object>()),
  GenerationPanelFrame: (props: { references: never; prompt: never; toolbar: never }) => (
    <div>
      {props.references}
      {props.prompt}
      {props.toolbar}
    </div>
  ),
  NodePromptEditor: ({ draft }: { draft: { text: string; setText(text: string): void } }) => (
    <textarea aria-label="提示词" value={draft.text} onChange={(event) => draft.setText(event.target.value)} />
  ),
  ModelPicker: () => null,
  ParamPicker: () => null,
  TranslateButton: () => null,
  PriceTag: () => null,
  useModelChoice: () => choice,
  useParamChoice: () => ({ fields: [], visibleFields: [], values: {}, setValues: () => {} }),
}));

function Panel({ generate, powerBlocked = false, reasons = [] }: { generate: () => Promise<void>; powerBlocked?: boolean; reasons?: (string | null)[] }) {
  const data = useCanvasStore((state) => state.nodes.find((entry) => entry.id === "n")!.data);
  const basics = usePanelBasics("image", "n", data);
  return (
    <GenerationPanel
      basics={basics}
      price={{ label: null, cost: 0, powerBlocked }}
      firstRow={null}
      placeholder=""
      promptRequired
      blockReasons={reasons}
      label="生成图片"
      generate={generate}
    />
  );
}

const storedPrompt = () => canvasStore.getState().nodes.find((entry) => entry.id === "n")?.data.prompt;

beforeEach(() => {
  choice = modelChoice("image");
  showPointTooltip.mockReset();
  canvasStore.getState().loadDocument({ nodes: [node("n", "image", { prompt: "" })], edges: [] }, "wf");
});
afterEach(cleanup);

describe("the generation panel", () => {
  it("stores the edited prompt before the flow reads it", () => {
    const seen: unknown[] = [];
    render(<Panel generate={async () => void seen.push(storedPrompt())} />);
    fireEvent.change(screen.getByLabelText("提示词"), { target: { value: "海边日落" } });
    expect(storedPrompt()).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "生成图片" }));
    expect(seen).toEqual(["海边日落"]);
  });

  it.each<[string, boolean, boolean, (string | null)[], string]>([
    ["the offline model first", true, true, ["参考图超出该模型上限，请移除红框图片"], "原模型已下线，请重新选择"],
    ["then the power", false, true, ["参考图超出该模型上限，请移除红框图片"], "电量不足"],
    ["then the node's own", false, false, [null, "参考图超出该模型上限，请移除红框图片"], "参考图超出该模型上限，请移除红框图片"],
  ])("a blocked button explains %s", (_name, offline, powerBlocked, reasons, shown) => {
    if (offline) choice = { ...choice, offline: { id: "m1", name: "m1", logo: null } };
    canvasStore.getState().updateNodeData("n", { prompt: "猫" });
    const generate = vi.fn(async () => {});
    render(<Panel generate={generate} powerBlocked={powerBlocked} reasons={reasons} />);
    const button = screen.getByRole("button", { name: "生成图片" });
    expect(button).toHaveProperty("disabled", true);
    // A disabled button hears no clicks; what holds it does.
    fireEvent.click(button.parentElement!);
    expect(generate).not.toHaveBeenCalled();
    expect(showPointTooltip).toHaveBeenCalledWith(shown, expect.any(Number), expect.any(Number));
  });
});
