// What the agent service is started with, built from the saved AI settings, and which saved
// fields differ from what the running service was started with.

export interface EnvPair {
  name: string;
  value: string;
}

export interface AgentStartConfig {
  apiKey: string;
  baseUrl: string;
  model: string;
  envExtra: EnvPair[];
}

/** Advanced settings and the environment names the service reads them from, in sending order. */
export const ADVANCED_ENV = [
  ["protocol", "MODEL_PROTOCOL"],
  ["effort", "OUTPUT_CONFIG_EFFORT"],
  ["checkModelName", "CHECK_MODEL_NAME"],
  ["checkApiKey", "CHECK_API_KEY"],
  ["checkBaseUrl", "CHECK_BASE_URL"],
  ["checkProtocol", "CHECK_PROTOCOL"],
  ["checkEffort", "CHECK_OUTPUT_CONFIG_EFFORT"],
  ["checkMaxOutputTokens", "CHECK_MAX_OUTPUT_TOKENS"],
  ["checkMaxInputTokens", "CHECK_MAX_INPUT_TOKENS"],
  ["checkRequestTimeout", "CHECK_REQUEST_TIMEOUT"],
  ["checkMaxRetries", "CHECK_MAX_RETRIES"],
  ["maxOutputTokens", "MAX_OUTPUT_TOKENS"],
  ["maxInputTokens", "MAX_INPUT_TOKENS"],
  ["windowTurns", "WINDOW_TURNS"],
  ["windowTokens", "WINDOW_TOKENS"],
  ["requestTimeout", "REQUEST_TIMEOUT"],
  ["maxRetries", "MAX_RETRIES"],
] as const;

export type AdvancedKey = (typeof ADVANCED_ENV)[number][0];

/** The part of the saved AI settings a start uses. */
export interface AiForStart {
  apiKey: string;
  baseUrl: string;
  model: string;
  advanced: Readonly<Partial<Record<AdvancedKey, string>>>;
}

export function startConfigOf(ai: AiForStart): AgentStartConfig {
  const envExtra: EnvPair[] = [];
  for (const [key, name] of ADVANCED_ENV) {
    const value = (ai.advanced[key] ?? "").trim();
    if (value !== "") envExtra.push({ name, value });
  }
  return { apiKey: ai.apiKey.trim(), baseUrl: ai.baseUrl.trim(), model: ai.model.trim(), envExtra };
}

export type AgentConfigField = "apiKey" | "baseUrl" | "model" | AdvancedKey;

/** The saved fields whose value the running configuration does not carry. */
export function differingFields(ai: AiForStart, running: AgentStartConfig): Set<AgentConfigField> {
  const saved = startConfigOf(ai);
  const differing = new Set<AgentConfigField>();
  for (const field of ["apiKey", "baseUrl", "model"] as const) {
    if (saved[field] !== running[field]) differing.add(field);
  }
  const runningValue = (name: string) => running.envExtra.find((pair) => pair.name === name)?.value ?? "";
  for (const [key, name] of ADVANCED_ENV) {
    if ((ai.advanced[key] ?? "").trim() !== runningValue(name)) differing.add(key);
  }
  return differing;
}

export const hasApiKey = (ai: Pick<AiForStart, "apiKey">) => ai.apiKey.trim() !== "";
