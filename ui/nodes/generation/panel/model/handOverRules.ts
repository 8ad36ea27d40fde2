// Decisions of the hand-over to the task manager that need no page: when a failure asks the user to
// log in, and what a custom model's creation step answers.

import { ErrorCode, isApiError, type SubmitAnswer } from "@/backend";
import type { GenerationKind } from "./kinds";

export const CUSTOM_NO_TASK_ID_MESSAGE =
  "创建任务的代码没有返回任务号（extractor 应返回字符串或 { taskId }，见设置页模版）";

const LOGIN_CODES: ReadonlySet<number | null> = new Set([ErrorCode.UNAUTHORIZED, ErrorCode.TOKEN_INVALID, ErrorCode.ACCESS_DENIED]);

export const LOGIN_PROMPT_TITLE = "登录后才能生成";
const LOGIN_PROMPT_NOUNS: Readonly<Record<GenerationKind, string>> = { image: "图片", video: "视频", audio: "音频" };

export function loginPromptMessage(kind: GenerationKind): string {
  return `当前未登录。登录后即可使用 AI 生成${LOGIN_PROMPT_NOUNS[kind]}。`;
}

export function needsLogin(error: unknown, phase: string | undefined): boolean {
  return phase === "paused" || (isApiError(error) && LOGIN_CODES.has(error.code));
}

/** Result addresses win over a task id; an answer with neither is a fault of the user's code. */
export function customSubmitAnswer(answer: { taskId?: unknown; urls?: unknown }): SubmitAnswer {
  const urls = Array.isArray(answer.urls) ? answer.urls.filter((url): url is string => typeof url === "string" && url !== "") : [];
  const taskId = typeof answer.taskId === "string" ? answer.taskId : "";
  if (urls.length > 0) return { taskId, urls };
  if (taskId !== "") return { taskId };
  throw new Error(CUSTOM_NO_TASK_ID_MESSAGE);
}
