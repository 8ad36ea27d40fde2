// The close and leave confirmations, drawn by the root from the page's confirmation channel.

import { useEffect, useState, type ReactNode } from "react";
import { ConfirmDialog } from "@/widgets";
import { answerCloseConfirmation, watchCloseConfirmation, type ConfirmationRequest } from "./confirmation";

interface DialogText {
  title: string;
  message: ReactNode;
  confirmText: string;
  danger: boolean;
}

function runningTasks(count: number, after: string): ReactNode {
  return (
    <>
      您当前有 <strong>{count}</strong> 个生成任务正在进行中。
      <br />
      {after}
    </>
  );
}

function dialogText({ kind, total }: ConfirmationRequest): DialogText {
  if (kind === "leave") {
    return {
      title: "返回首页?",
      message: runningTasks(total, "返回后这些任务会在后端继续运行，您可以稍后打开工作流查看结果。"),
      confirmText: "强制返回",
      danger: true,
    };
  }
  if (total > 0) {
    return {
      title: "关闭窗口?",
      message: runningTasks(total, "关闭窗口后这些任务会在后端继续运行，您可以稍后重新打开应用查看结果。"),
      confirmText: "强制关闭",
      danger: true,
    };
  }
  return { title: "确定关闭窗口?", message: "当前没有正在运行的任务。", confirmText: "关闭", danger: false };
}

export function CloseDialogs() {
  const [request, setRequest] = useState<ConfirmationRequest | null>(null);
  useEffect(() => watchCloseConfirmation(setRequest), []);
  if (!request) return null;
  return (
    <ConfirmDialog
      open
      {...dialogText(request)}
      cancelText="取消"
      onConfirm={() => answerCloseConfirmation(true)}
      onCancel={() => answerCloseConfirmation(false)}
    />
  );
}
