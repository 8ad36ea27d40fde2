// The task manager's own messages, shown through the panels or as error toasts.

export const TaskMessage = {
  NO_TASK_ID_FROM_SUBMIT: "提交任务未返回 taskId",
  NO_TASK_ID_FROM_API: "生成任务创建失败：接口没有返回 taskId",
  INTERRUPTED: "任务在提交过程中被中断，结果未知（可能已在服务器创建）",
  NO_SERVER_TASK_ID: "任务缺少 serverTaskId",
  UNREADABLE_STATUS: "任务状态响应无法解析",
  FAILED: "生成失败",
  SUCCESS_WITHOUT_ADDRESSES: "任务成功但没有返回结果地址",
  PAUSED: "登录状态失效，任务已暂停",
  CUSTOM_MODEL_DELETED: "自定义模型已被删除，任务无法继续",
  CUSTOM_TIMED_OUT: "等待任务结果超时（30 分钟）",
  STORE_FAILED: "生成结果落盘失败",
  STORE_TIMED_OUT: "保存生成结果超时（5 分钟）",
  NODE_DELETED: "节点已被删除",
  NOTHING_TO_WRITE: "任务没有可写回的媒体",
  NODE_BUSY: "该节点已有正在进行的生成任务",
  INLINE_RESULT_PLACEHOLDER: "（内联结果未写任务表）",
} as const;

export const refundedMessage = (amount: unknown) => `生成失败，已退回 ${String(amount)} 🔋`;
export const customModelDisabledMessage = (name: string) => `自定义模型「${name}」已停用，任务无法继续`;
export const downloadFailedMessage = (status: number) => `下载生成结果失败（HTTP ${status}）`;

/** The native downloads' refusal of a file past their bound: "下载内容超过上限（N MB）". */
export function isDownloadTooLarge(error: unknown): boolean {
  const message = error instanceof Error ? error.message : error;
  return typeof message === "string" && message.startsWith("下载内容超过上限");
}
