// @vitest-environment happy-dom
import { cleanup, render } from "@testing-library/react";
import type { NodeBodyProps } from "@/canvas";
import { FarTextBody } from "./components/FarTextBody";

afterEach(cleanup);

function drawn(data: Record<string, unknown>): HTMLElement | null {
  const props = { id: "t", type: "text", data, selected: false } as unknown as NodeBodyProps;
  return render(<FarTextBody {...props} />).container.firstElementChild as HTMLElement | null;
}

describe("a text node zoomed far out", () => {
  it.each([
    ["inline text", { content: "# 标题" }, true, ""],
    ["a stored script", { content: "", script: { md5: "0123456789abcdef0123456789abcdef", ext: "txt" } }, true, ""],
    ["inline text in a colour of its own", { content: "x", backgroundColor: "#7c3aed" }, true, "#7c3aed"],
  ])("%s shows the placeholder lines, rounded only with a colour", (_name, data, lines, colour) => {
    const element = drawn(data);
    expect(element?.classList.contains("text-node__far--lines")).toBe(lines);
    expect(element?.style.backgroundColor ?? "").toBe(colour);
    expect(element?.classList.contains("text-node__far--filled")).toBe(colour !== "");
  });

  it("an empty text shows only a colour it was given", () => {
    expect(drawn({ content: "" })).toBeNull();
    const coloured = drawn({ content: "", backgroundColor: "#7c3aed" });
    expect(coloured?.classList.contains("text-node__far--lines")).toBe(false);
    expect(coloured?.classList.contains("text-node__far--filled")).toBe(true);
  });
});
