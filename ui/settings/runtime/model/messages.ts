// What the runtime tells the user about their model code. Problems of the code or its
// configuration are CustomModelErrors, so that a task meeting one fails at once.

import { CustomModelError } from "@/backend";
import { textStart } from "@/kit";
import { ANSWER_MAX_DEPTH, REQUEST_BOUNDS, RESULT_BOUNDS } from "./sandboxProtocol";

function megabytes(chars: number): number {
  return chars / (1024 * 1024);
}

export const RuntimeMessage = {
  EMPTY_CODE: "代码为空",
  NOT_OBJECT: "代码必须返回 { request, extractor } 对象",
  NO_REQUEST: "缺少 request",
  BAD_URL: "request.url 必须是非空字符串",
  BAD_METHOD: "request.method 必须是字符串",
  BAD_HEADERS: "request.headers 必须是对象",
  BAD_EXTRACTOR: "extractor 必须是函数",
  EVALUATE_TIMEOUT: "代码运行超时（5 秒），已终止",
  EXTRACT_TIMEOUT: "提取器运行超时（30 秒），已终止",
  REQUEST_TOO_LARGE: `请求过大（超过 ${megabytes(REQUEST_BOUNDS.answerChars)} MB），未发送`,
  RESULT_TOO_LARGE: `结果过大（超过 ${megabytes(RESULT_BOUNDS.answerChars)} MB），请让提取器只返回需要的内容`,
  TOO_DEEP: `数据层级过深（超过 ${ANSWER_MAX_DEPTH} 层）`,
  NO_TASK_ID: "创建任务的代码没有返回任务号（extractor 应返回字符串或 { taskId }，见设置页模版）",
} as const;

export const memoryExceeded = (bytes: number) =>
  new CustomModelError(`模型代码占用内存超过上限（${Math.round(megabytes(bytes))} MB），已终止`);

export const noTimers = (name: string) =>
  new CustomModelError(`模型代码没有定时器（${name} 不可用）：代码要当场得出结果，过一阵再查由「轮询间隔」负责`);

export const evaluateFailed = (detail: string) => new CustomModelError(`代码解析失败：${detail}`);

export const extractFailed = (detail: string) => new CustomModelError(`提取器执行失败：${detail}`);

export const missingVariables = (names: readonly string[]) =>
  new CustomModelError(`缺少变量：${names.join("、")}（在「变量」里补上，或改代码）`);

/**
 * The service's answer arrived only in part: past the probe's bound, or with its connection cut.
 * Nothing of a part can be trusted and asking again gives the same, so the run fails at once.
 */
export function answerCut(
  status: number,
  truncated: { reason: "limit" } | { reason: "read"; error: string },
  limitBytes: number,
): CustomModelError {
  if (truncated.reason === "limit") {
    return new CustomModelError(
      `模型服务返回的内容超过 ${megabytes(limitBytes)} MB 上限，未能完整读取（HTTP ${status}）：请让服务返回结果地址，而不是文件内容本身`,
    );
  }
  return new CustomModelError(`模型服务返回的内容未传完，连接已中断（HTTP ${status}）：${truncated.error}`);
}

/** A service answered outside 200..299: plain errors, the service is not the user's code. */
export function httpFailure(label: string, status: number, body: string): Error {
  const head = textStart(body.trim(), 300);
  return new Error(`${label}失败：HTTP ${status}${head === "" ? "" : ` — ${head}`}`);
}
