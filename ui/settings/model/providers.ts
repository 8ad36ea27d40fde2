// The model providers the agent service can be pointed at, in the order of the selection list.

import { DEFAULT_AI_BASE_URL, type AiProviderId, type AiSettings } from "../wiring/records";

export interface ProviderPreset {
  id: AiProviderId;
  label: string;
  model: string;
  baseUrl: string;
  /** The usual shape of the provider's keys, shown in the empty key field. */
  keyFormat: string;
}

export const PROVIDER_PRESETS: readonly ProviderPreset[] = [
  { id: "deepseek", label: "DeepSeek", model: "deepseek-chat", baseUrl: DEFAULT_AI_BASE_URL, keyFormat: "sk-..." },
  { id: "openai", label: "OpenAI", model: "gpt-4o", baseUrl: "https://api.openai.com/v1", keyFormat: "sk-..." },
  { id: "anthropic", label: "Anthropic", model: "claude-3-5-sonnet-20241022", baseUrl: "https://api.anthropic.com/v1", keyFormat: "sk-ant-..." },
  { id: "gemini", label: "Google Gemini", model: "gemini-2.0-flash", baseUrl: "https://generativelanguage.googleapis.com/v1beta/openai", keyFormat: "AIza..." },
  { id: "qwen", label: "通义千问", model: "qwen-plus", baseUrl: "https://dashscope.aliyuncs.com/compatible-mode/v1", keyFormat: "sk-..." },
  { id: "kimi", label: "Kimi", model: "moonshot-v1-8k", baseUrl: "https://api.moonshot.cn/v1", keyFormat: "sk-..." },
  { id: "minimax", label: "MiniMax", model: "MiniMax-Text-01", baseUrl: "https://api.minimax.chat/v1", keyFormat: "eyJ..." },
  { id: "doubao", label: "豆包", model: "doubao-pro-32k", baseUrl: "https://ark.cn-beijing.volces.com/api/v3", keyFormat: "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" },
  { id: "nvidia", label: "NVIDIA", model: "meta/llama-3.1-8b-instruct", baseUrl: "https://integrate.api.nvidia.com/v1", keyFormat: "nvapi-..." },
  { id: "grok", label: "Grok", model: "grok-2-latest", baseUrl: "https://api.x.ai/v1", keyFormat: "xai-..." },
];

export const DEFAULT_PROVIDER: ProviderPreset = PROVIDER_PRESETS[0]!;

export function presetOf(id: string): ProviderPreset | undefined {
  return PROVIDER_PRESETS.find((preset) => preset.id === id);
}

/**
 * Switches the provider. The model and the address follow the new preset only while they still
 * hold the old preset's values, so whatever the user typed stays.
 */
export function changeProvider(ai: AiSettings, next: string): AiSettings {
  const preset = presetOf(next);
  if (!preset) return ai;
  const old = presetOf(ai.provider);
  return {
    ...ai,
    provider: preset.id,
    label: preset.label,
    model: old && ai.model === old.model ? preset.model : ai.model,
    baseUrl: old && ai.baseUrl === old.baseUrl ? preset.baseUrl : ai.baseUrl,
  };
}
