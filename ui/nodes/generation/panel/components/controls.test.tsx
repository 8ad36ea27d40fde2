// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider, useReactFlowStoreApi } from "@xyflow/react";
import { useLayoutEffect, type ReactElement } from "react";
import { canvasStore } from "@/canvas";
import type { ModelOption, ParamField } from "@/backend";
import { COUNT_FIELD } from "../model/countParam";
import type { ModelChoice } from "../wiring/useModelChoice";
import type { ParamChoice } from "../wiring/useParamChoice";
import { GenerateButton } from "./GenerateButton";
import { ModelPicker } from "./ModelPicker";
import { ParamPicker } from "./ParamPicker";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const tooltip = () => document.querySelector(".global-tooltip--visible")?.textContent ?? null;

describe("the generate button", () => {
  const button = (props: Partial<Parameters<typeof GenerateButton>[0]> = {}) => {
    const onGenerate = vi.fn();
    const view = render(
      <GenerateButton generating={false} promptBlank={false} blockReasons={[]} onGenerate={onGenerate} label="生成图片" {...props} />,
    );
    const wrapper = view.container.querySelector(".gen-generate")!;
    return { view, onGenerate, click: (x = 40, y = 30) => fireEvent.click(wrapper, { clientX: x, clientY: y }) };
  };

  it("explains the first block reason at the pointer and does not generate", () => {
    vi.useFakeTimers();
    const { view, onGenerate, click } = button({ blockReasons: [null, "电量不足", "参考图超出该模型上限，请移除红框图片"], promptBlank: true });
    expect(view.getByRole("button")).toHaveProperty("disabled", true);
    click(40, 30);
    expect(tooltip()).toBe("电量不足");
    expect(document.querySelector<HTMLElement>(".global-tooltip")!.style.left).toBe("48px");
    expect(onGenerate).not.toHaveBeenCalled();
    act(() => void vi.advanceTimersByTime(1_600));
    expect(tooltip()).toBeNull();
  });

  it.each([
    ["a blank prompt", { promptBlank: true }],
    ["generating", { generating: true }],
  ])("shows nothing when disabled only by %s", (_case, props) => {
    const { onGenerate, click } = button(props);
    click();
    expect(tooltip()).toBeNull();
    expect(onGenerate).not.toHaveBeenCalled();
  });

  it("runs once per burst of clicks within 500 ms", () => {
    vi.useFakeTimers({ now: 10_000 });
    const { onGenerate, click } = button();
    click();
    click();
    act(() => void vi.advanceTimersByTime(499));
    click();
    expect(onGenerate).toHaveBeenCalledTimes(1);
    act(() => void vi.advanceTimersByTime(1));
    click();
    expect(onGenerate).toHaveBeenCalledTimes(2);
  });

  it("shows a spinner instead of its label while generating", () => {
    const { view } = button({ generating: true });
    expect(view.queryByText("生成图片")).toBeNull();
    expect(view.container.querySelector(".gen-spinner")).not.toBeNull();
  });
});

const logo = { kind: "text", text: "M", color: "#123456" } as const;
const option = (id: string, extra: Partial<ModelOption> = {}): ModelOption => ({ id, name: `模型${id}`, description: "", logo, ...extra });

function choiceOf(extra: Partial<ModelChoice>): ModelChoice {
  const options = extra.options ?? [];
  return {
    kind: "image",
    mode: undefined,
    options,
    storedId: undefined,
    effectiveId: options[0]?.id ?? "gpt-image-2",
    selected: options[0],
    offline: null,
    backendRecord: undefined,
    customRecord: undefined,
    ...extra,
  };
}

describe("the model picker", () => {
  beforeEach(() => {
    canvasStore.setState({
      nodes: [{ id: "n", type: "image", position: { x: 0, y: 0 }, data: { modelId: "a", params: { size: "1" } } }],
    } as never);
  });
  const dataOfNode = () => canvasStore.getState().nodes[0]!.data;

  it("is disabled and reads 选择模型 when nothing is offered", () => {
    const view = render(<ModelPicker nodeId="n" choice={choiceOf({})} />, { wrapper: ReactFlowProvider });
    const trigger = view.getByRole("button");
    expect(trigger.textContent).toBe("选择模型");
    expect(trigger).toHaveProperty("disabled", true);
  });

  it("leads with the offline model, selects nothing, and writes a pick", () => {
    const options = [option("a"), option("b", { tag: "上新", description: "快" }), option("c", { tag: "热门" })];
    const offline = { id: "old", name: "旧模型", logo: null };
    const view = render(<ModelPicker nodeId="n" choice={choiceOf({ options, storedId: "old", offline, selected: undefined })} />, { wrapper: ReactFlowProvider });
    const trigger = view.getByRole("button");
    expect(trigger.textContent).toBe("旧旧模型");
    expect(trigger.className).toContain("offline");

    fireEvent.click(trigger);
    const list = view.getByRole("listbox");
    const entries = [...list.querySelectorAll("[role]")].map((child) => child.getAttribute("role"));
    expect(entries).toEqual(["option", "separator", "option", "option", "option"]);
    expect(list.children[0]!.textContent).toContain("原模型已下线，请重新选择");
    expect(list.children[0]!.getAttribute("aria-disabled")).toBe("true");
    expect(list.querySelectorAll("[aria-selected=true]")).toHaveLength(0);
    expect([...list.querySelectorAll(".gen-model__tag")].map((tag) => tag.textContent)).toEqual(["上新"]);

    fireEvent.click(view.getByText("模型b"));
    expect(view.queryByRole("listbox")).toBeNull();
    expect(dataOfNode()).toMatchObject({ modelId: "b", params: undefined });
  });

  it("keeps the parameters when the stored model is picked again", () => {
    const options = [option("a"), option("b")];
    const view = render(<ModelPicker nodeId="n" choice={choiceOf({ options, storedId: "a" })} />, { wrapper: ReactFlowProvider });
    fireEvent.click(view.getByRole("button"));
    expect(view.getByRole("option", { selected: true }).textContent).toContain("模型a");
    fireEvent.click(view.getByRole("option", { selected: true }));
    expect(dataOfNode()).toEqual({ modelId: "a", params: { size: "1" } });
  });

  it("draws only the options in view of a list of hundreds, measures no description on opening, and follows a scroll", () => {
    vi.useFakeTimers();
    const options = Array.from({ length: 674 }, (_, i) => option(`m${i}`, { description: `第${i}个模型的说明，足够长以至于超出一行` }));
    const widths = vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockReturnValue(500);
    const view = render(<ModelPicker nodeId="n" choice={choiceOf({ options })} />, { wrapper: ReactFlowProvider });
    fireEvent.click(view.getByRole("button"));
    act(() => void vi.advanceTimersByTime(50));
    const names = () => view.getAllByRole("option").map((entry) => entry.querySelector(".gen-model__name")!.textContent);
    expect(names()[0]).toBe("模型m0");
    expect(names().length).toBeLessThan(40);
    expect(widths).not.toHaveBeenCalled();

    // Scrolled a third of the way: the options there are drawn, and one of them can be picked.
    const list = view.getByRole("listbox");
    list.scrollTop = (674 / 3) * 44;
    fireEvent.scroll(list);
    expect(names()).toContain("模型m224");
    expect(names()).not.toContain("模型m0");
    expect(names().length).toBeLessThan(40);
    fireEvent.click(view.getByText("模型m224"));
    expect(dataOfNode()).toMatchObject({ modelId: "m224", params: undefined });
    vi.restoreAllMocks();
  });
});

describe("the parameter picker", () => {
  const ratio: ParamField = {
    key: "aspect_ratio",
    name: "比例",
    desc: "画面比例",
    required: false,
    options: ["16:9", "9:16"].map((value) => ({ value, label: value })),
    ignoredWhen: [],
    array: false,
  };
  const duration: ParamField = { key: "duration", name: "时长", desc: "", required: false, options: [], ignoredWhen: [], array: false, min: 4, max: 12, perSecond: true };

  function picker(values: Record<string, string>) {
    const setValues = vi.fn();
    const fields = [ratio, duration, COUNT_FIELD];
    const params: ParamChoice = { fields, visibleFields: fields, values, setValues };
    const view = render(<ParamPicker params={params} />, { wrapper: ReactFlowProvider });
    fireEvent.click(view.getByText("16:9 · 6s · 1张"));
    return { view, setValues };
  }
  const values = { aspect_ratio: "16:9", duration: "6", count: "1张" };

  it.each([
    ["no parameters", []],
    ["only a parameter with neither options nor a range", [{ ...ratio, key: "style", name: "风格", options: [] }]],
  ])("with %s, reads 选择参数 and opens nothing over the prompt", (_, fields: ParamField[]) => {
    const params: ParamChoice = { fields, visibleFields: fields, values: {}, setValues: vi.fn() };
    const view = render(<ParamPicker params={params} />, { wrapper: ReactFlowProvider });
    const trigger = view.getByRole("button", { name: "选择参数" });
    expect(trigger).toHaveProperty("disabled", true);
    fireEvent.click(trigger);
    expect(view.container.querySelector(".gen-params__panel")).toBeNull();
  });

  it("writes an option at once and stays open; ratio buttons preview their shape", () => {
    const { view, setValues } = picker(values);
    const tall = view.getByRole("button", { name: "9:16" });
    expect(tall.querySelector<HTMLElement>(".gen-ratio__rect")!.style.cssText).toContain("width: 9px; height: 16px");
    expect(view.getByRole("button", { name: "2张" }).querySelector(".gen-ratio__rect")).toBeNull();
    fireEvent.click(tall);
    expect(setValues).toHaveBeenCalledWith({ ...values, aspect_ratio: "9:16" });
    expect(view.getByText("比例").getAttribute("title")).toBe("画面比例");
    expect(view.queryByRole("slider")).not.toBeNull();
  });

  it("writes a held slider on release only, and a keyboard change at once", () => {
    const { view, setValues } = picker(values);
    const slider = view.getByRole("slider");
    fireEvent.pointerDown(slider);
    fireEvent.change(slider, { target: { value: "9" } });
    fireEvent.change(slider, { target: { value: "10" } });
    expect(view.getByText("10s")).toBeTruthy();
    expect(setValues).not.toHaveBeenCalled();
    fireEvent.pointerUp(window);
    expect(setValues).toHaveBeenCalledExactlyOnceWith({ ...values, duration: "10" });

    fireEvent.change(slider, { target: { value: "11" } });
    expect(setValues).toHaveBeenLastCalledWith({ ...values, duration: "11" });
  });

  it("writes a held slider's value when the picker closes", () => {
    const { view, setValues } = picker(values);
    const slider = view.getByRole("slider");
    fireEvent.pointerDown(slider);
    fireEvent.change(slider, { target: { value: "5" } });
    fireEvent.keyDown(document.body, { key: "Escape" });
    expect(view.queryByRole("slider")).toBeNull();
    expect(setValues).toHaveBeenCalledExactlyOnceWith({ ...values, duration: "5" });
  });
});

describe("the pickers' lists on the canvas", () => {
  const rect = (left: number, top: number, right: number, bottom: number) => ({ left, top, right, bottom, width: right - left, height: bottom - top }) as DOMRect;
  // The canvas from `canvasTop` to 800 in an 800 px window, its minimap across x 900-1100 and y
  // 500-650; a trigger at 290-314, whose list, 240 high across x 741-1022, the estimate puts below it.
  let canvasTop = 40;
  const boxes = (): [string, DOMRect][] => [
    [".react-flow", rect(0, canvasTop, 1280, 800)],
    [".canvas-minimap", rect(900, 500, 1100, 650)],
    [".gen-model__trigger, .gen-params__trigger", rect(741, 290, 840, 314)],
    [".gen-model__list, .gen-params__panel", rect(741, 320, 1022, 560)],
  ];

  /** Makes the element the canvas the pickers are drawn on. */
  function CanvasElement({ element }: { element: HTMLDivElement }) {
    const stores = useReactFlowStoreApi();
    useLayoutEffect(() => stores.optionsStore.setState({ domNode: element }), [stores, element]);
    return null;
  }

  /** The picker drawn inside the canvas of a canvas view that shows its minimap. */
  function onCanvas(picker: ReactElement) {
    const view = document.body.appendChild(document.createElement("div"));
    view.className = "canvas-view";
    const canvas = view.appendChild(document.createElement("div"));
    canvas.className = "react-flow";
    view.appendChild(document.createElement("div")).className = "canvas-minimap";
    return render(
      <ReactFlowProvider>
        <CanvasElement element={canvas} />
        {picker}
      </ReactFlowProvider>,
      { container: canvas.appendChild(document.createElement("div")) },
    );
  }

  beforeEach(() => {
    Object.defineProperty(window, "innerHeight", { value: 800, configurable: true });
    vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
      return boxes().find(([css]) => this.matches(css))?.[1] ?? rect(0, 0, 0, 0);
    });
  });
  afterEach(() => {
    vi.restoreAllMocks();
    document.body.innerHTML = "";
  });

  const fields = [{ key: "resolution", name: "分辨率", desc: "", required: false, options: [{ value: "1K", label: "1K" }], ignoredWhen: [], array: false }];
  it.each<[string, () => ReactElement, string, string]>([
    ["the model list", () => <ModelPicker nodeId="n" choice={choiceOf({ options: [option("a")] })} />, "模型a", ".gen-model__list"],
    [
      "the parameter list",
      () => <ParamPicker params={{ fields, visibleFields: fields, values: { resolution: "1K" }, setValues: vi.fn() }} />,
      "1K",
      ".gen-params__panel",
    ],
  ])("%s opens above its trigger where the minimap would cover it below, and is cut short of the minimap where above has no room either", (_case, picker, trigger, list) => {
    const shown = (top: number) => {
      canvasTop = top;
      const view = onCanvas(picker());
      fireEvent.click(view.getAllByText(trigger)[0]!);
      const element = document.querySelector<HTMLElement>(list)!;
      const place = [element.classList.contains("gen-popup--up"), element.style.maxHeight];
      view.unmount();
      document.body.innerHTML = "";
      return place;
    };
    expect(shown(40)).toEqual([true, ""]);
    expect(shown(200)).toEqual([false, "174px"]);
  });
});
