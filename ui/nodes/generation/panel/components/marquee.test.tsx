// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render } from "@testing-library/react";
import { ReactFlowProvider } from "@xyflow/react";
import type { ModelOption } from "@/backend";
import type { ModelChoice } from "../wiring/useModelChoice";
import { ModelPicker } from "./ModelPicker";

const LONG = "一段很长很长的说明文字";
const options: ModelOption[] = [
  { id: "long", name: "长", description: LONG, logo: { kind: "text", text: "长", color: "" } },
  { id: "short", name: "短", description: "短说明", logo: { kind: "text", text: "短", color: "" } },
];
const choice: ModelChoice = {
  kind: "image",
  mode: undefined,
  options,
  storedId: "long",
  effectiveId: "long",
  selected: options[0],
  offline: null,
  backendRecord: undefined,
  customRecord: undefined,
};

let reducedMotion = false;

beforeEach(() => {
  vi.useFakeTimers();
  reducedMotion = false;
  // Only the long description overflows its 100 px box, by 150 px.
  vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(function (this: HTMLElement) {
    return this.textContent === LONG ? 250 : 100;
  });
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(100);
  vi.stubGlobal("matchMedia", (query: string) => ({ matches: reducedMotion && query.includes("reduce") }));
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function openList() {
  const view = render(<ModelPicker nodeId="n" choice={choice} />, { wrapper: ReactFlowProvider });
  fireEvent.click(view.getAllByRole("button")[0]!);
  act(() => void vi.advanceTimersByTime(20));
  const [longOption, shortOption] = view.getAllByRole("option");
  const textOf = (entry: HTMLElement) => entry.querySelector<HTMLElement>(".gen-model__desc-text")!;
  return { longOption: longOption!, shortOption: shortOption!, textOf };
}
const wait = (ms: number) => act(() => void vi.advanceTimersByTime(ms));

describe("the description marquee", () => {
  it("slides an overflowing description 600 ms after the pointer rests, and resets on leaving", () => {
    const { longOption, textOf } = openList();
    fireEvent.pointerEnter(longOption, { clientX: 10, clientY: 10 });
    wait(599);
    expect(textOf(longOption).style.transform).toBe("");
    wait(1);
    expect(textOf(longOption).style.transform).toBe("translateX(-152px)");
    expect(textOf(longOption).style.transition).toBe("transform 3000ms linear");
    fireEvent.pointerLeave(longOption);
    expect(textOf(longOption).style.transform).toBe("");
  });

  it("arms again when the pointer moves more than 4 px", () => {
    const { longOption, textOf } = openList();
    fireEvent.pointerEnter(longOption, { clientX: 10, clientY: 10 });
    wait(400);
    fireEvent.pointerMove(longOption, { clientX: 13, clientY: 10 });
    wait(200);
    expect(textOf(longOption).style.transform).toBe("translateX(-152px)");

    fireEvent.pointerLeave(longOption);
    fireEvent.pointerEnter(longOption, { clientX: 10, clientY: 10 });
    wait(400);
    fireEvent.pointerMove(longOption, { clientX: 20, clientY: 10 });
    wait(200);
    expect(textOf(longOption).style.transform).toBe("");
    wait(400);
    expect(textOf(longOption).style.transform).toBe("translateX(-152px)");
  });

  it("starts at once on keyboard focus, never for a description that fits", () => {
    const { longOption, shortOption, textOf } = openList();
    fireEvent.focus(shortOption);
    expect(textOf(shortOption).style.transform).toBe("");
    fireEvent.blur(shortOption);
    fireEvent.focus(longOption);
    expect(textOf(longOption).style.transform).toBe("translateX(-152px)");
    fireEvent.blur(longOption);
    expect(textOf(longOption).style.transform).toBe("");
  });

  it("does not move when the system asks for reduced motion", () => {
    reducedMotion = true;
    const { longOption, textOf } = openList();
    fireEvent.focus(longOption);
    fireEvent.pointerEnter(longOption, { clientX: 10, clientY: 10 });
    wait(1_000);
    expect(textOf(longOption).style.transform).toBe("");
  });
});
