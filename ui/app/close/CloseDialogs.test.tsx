// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { CloseDialogs } from "./CloseDialogs";
import { requestCloseConfirmation, type ConfirmationRequest } from "./confirmation";

describe("the close and leave dialogs", () => {
  it.each<[ConfirmationRequest, string, string, string, boolean]>([
    [{ kind: "close", total: 0 }, "确定关闭窗口?", "当前没有正在运行的任务。", "关闭", false],
    [
      { kind: "close", total: 2 },
      "关闭窗口?",
      "您当前有 2 个生成任务正在进行中。关闭窗口后这些任务会在后端继续运行，您可以稍后重新打开应用查看结果。",
      "强制关闭",
      true,
    ],
    [
      { kind: "leave", total: 2 },
      "返回首页?",
      "您当前有 2 个生成任务正在进行中。返回后这些任务会在后端继续运行，您可以稍后打开工作流查看结果。",
      "强制返回",
      true,
    ],
  ])("%o reads %s and answers what is pressed", async (request, title, message, confirm, danger) => {
    render(<CloseDialogs />);
    let answer!: Promise<boolean>;
    act(() => void (answer = requestCloseConfirmation(request)));
    expect(screen.getByText(title)).toBeTruthy();
    expect(document.querySelector(".confirm-dialog__message")!.textContent).toBe(message);
    if (request.total > 0) expect(document.querySelector(".confirm-dialog__message strong")!.textContent).toBe("2");
    const button = screen.getByRole("button", { name: confirm });
    expect(button.classList.contains("confirm-dialog__confirm--danger")).toBe(danger);

    fireEvent.click(button);
    await expect(answer).resolves.toBe(true);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });
});
