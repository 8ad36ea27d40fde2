// @vitest-environment happy-dom
import { isReloadKey } from "./pageRules";

describe("reload keys", () => {
  it.each([
    [{ key: "F5" }, true],
    [{ key: "r", ctrlKey: true }, true],
    [{ key: "R", ctrlKey: true, shiftKey: true }, true],
    [{ key: "r", metaKey: true }, true],
    [{ key: "r" }, false],
    [{ key: "F6" }, false],
  ])("%j is swallowed: %s", (init, swallowed) => {
    expect(isReloadKey(new KeyboardEvent("keydown", init))).toBe(swallowed);
  });
});

describe("buttons and the focus", () => {
  it("a button gives up the focus it gets, except the one a confirmation dialog opens with", async () => {
    const { installPageRules } = await import("./pageRules");
    const { act, render, screen } = await import("@testing-library/react");
    const { createElement } = await import("react");
    const { ConfirmDialog } = await import("@/widgets");
    installPageRules();
    const plain = document.body.appendChild(document.createElement("button"));
    plain.focus();
    expect(document.activeElement).toBe(document.body);

    act(() => {
      render(createElement(ConfirmDialog, { open: true, title: "退出登录", message: "确定要退出登录吗？", onConfirm: () => {}, onCancel: () => {} }));
    });
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "取消" }));
  });
});
