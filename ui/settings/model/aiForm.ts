// The AI configuration as the settings screen edits it: what counts as a change, and the rows of
// the advanced groups and of the judge model.

import { AI_ADVANCED_KEYS, type AiAdvancedKey, type AiAdvancedSettings, type AiSettings } from "../wiring/records";

/** The fields the service reads, trimmed; the stored label and untrimmed blanks are no change. */
function aiSnapshot(ai: AiSettings): string {
  return JSON.stringify([
    ai.provider,
    ai.apiKey.trim(),
    ai.model.trim(),
    ai.baseUrl.trim(),
    ...AI_ADVANCED_KEYS.map((key) => ai.advanced[key].trim()),
  ]);
}

export function isAiChanged(buffer: AiSettings, saved: AiSettings): boolean {
  return aiSnapshot(buffer) !== aiSnapshot(saved);
}

export const EFFORT_CHOICES = [
  { value: "", label: "不发送（后端自定）" },
  ...["low", "medium", "high", "xhigh", "max"].map((value) => ({ value, label: value })),
];

const PROTOCOL_LABELS = [
  { value: "anthropic", label: "Anthropic Messages" },
  { value: "openai", label: "OpenAI Chat Completions" },
];
export const PROTOCOL_CHOICES = [{ value: "", label: "不填（运行时缺省 anthropic）" }, ...PROTOCOL_LABELS];
export const JUDGE_PROTOCOL_CHOICES = [{ value: "", label: "不填（照主档协议）" }, ...PROTOCOL_LABELS];

export function protocolSummary(protocol: string): string {
  const value = protocol.trim();
  if (value === "openai") return "OpenAI 协议";
  if (value === "anthropic") return "Anthropic 协议";
  return "缺省 anthropic 协议";
}

export interface AdvancedRow {
  key: AiAdvancedKey;
  label: string;
  /** Shown after "不填 = ". */
  fallback: string;
  /** A number row's placeholder and unit; absent for the effort selection. */
  number?: { placeholder: string; unit: string };
  remark?: string;
}

export interface AdvancedGroup {
  id: "generate" | "memory" | "reliable";
  title: string;
  subtitle: string;
  initiallyOpen: boolean;
  rows: AdvancedRow[];
  summary: (advanced: AiAdvancedSettings) => string;
}

const or = (value: string, fallback: string) => value.trim() || fallback;

export const ADVANCED_GROUPS: readonly AdvancedGroup[] = [
  {
    id: "generate",
    title: "生成",
    subtitle: "怎么回答、花多少",
    initiallyOpen: true,
    rows: [
      { key: "effort", label: "思考深度", fallback: "后端缺省" },
      { key: "maxOutputTokens", label: "单次输出上限", fallback: "32768", number: { placeholder: "32768", unit: "token" } },
      {
        key: "maxInputTokens",
        label: "单次输入上限",
        fallback: "180000",
        number: { placeholder: "180000", unit: "token" },
        remark: "（超了直接抛，不截断）",
      },
    ],
    summary: (a) => `思考 ${or(a.effort, "后端自定")} · 输出 ≤${or(a.maxOutputTokens, "32768")} · 输入 ≤${or(a.maxInputTokens, "180000")}`,
  },
  {
    id: "memory",
    title: "记忆",
    subtitle: "越聊越长还记得多少",
    initiallyOpen: true,
    rows: [
      { key: "windowTurns", label: "保留最近", fallback: "20 轮", number: { placeholder: "20", unit: "轮" } },
      { key: "windowTokens", label: "窗口上限", fallback: "8000", number: { placeholder: "8000", unit: "token" } },
    ],
    summary: (a) => `最近 ${or(a.windowTurns, "20")} 轮 · 窗口 ≤${or(a.windowTokens, "8000")}`,
  },
  {
    id: "reliable",
    title: "可靠",
    subtitle: "网络抖的时候多久放弃",
    initiallyOpen: false,
    rows: [
      {
        key: "requestTimeout",
        label: "请求超时",
        fallback: "60 秒",
        number: { placeholder: "60", unit: "秒" },
        remark: "（长任务建议调大）",
      },
      { key: "maxRetries", label: "瞬时错误重试", fallback: "2 次", number: { placeholder: "2", unit: "次" } },
    ],
    summary: (a) => `超时 ${or(a.requestTimeout, "60")} 秒 · 重试 ${or(a.maxRetries, "2")} 次`,
  },
];

export type JudgeControl = "text" | "secret" | "protocol" | "effort" | "number";

export interface JudgeRow {
  key: AiAdvancedKey;
  label: string;
  control: JudgeControl;
  placeholder?: string;
  unit?: string;
}

export const JUDGE_ROWS: readonly JudgeRow[] = [
  { key: "checkModelName", label: "模型", control: "text", placeholder: "同主模型" },
  { key: "checkApiKey", label: "API Key", control: "secret", placeholder: "同主 Key" },
  { key: "checkBaseUrl", label: "Base URL", control: "text", placeholder: "同主档地址" },
  { key: "checkProtocol", label: "协议", control: "protocol" },
  { key: "checkEffort", label: "思考深度", control: "effort" },
  { key: "checkMaxOutputTokens", label: "输出上限", control: "number", placeholder: "同主档", unit: "token" },
  { key: "checkMaxInputTokens", label: "输入上限", control: "number", placeholder: "同主档", unit: "token" },
  { key: "checkRequestTimeout", label: "请求超时", control: "number", placeholder: "同主档", unit: "秒" },
  { key: "checkMaxRetries", label: "重试", control: "number", placeholder: "同主档", unit: "次" },
];

/** The judge section starts open when a judge value is set; the protocol alone does not count. */
export function judgeInitiallyOpen(advanced: AiAdvancedSettings): boolean {
  return JUDGE_ROWS.some((row) => row.key !== "checkProtocol" && advanced[row.key].trim() !== "");
}
