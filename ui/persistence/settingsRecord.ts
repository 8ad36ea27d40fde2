// The settings record (key "settings" of the application store). Every read builds a fresh,
// normalised copy; writers change that copy and save it, and the write lays the keys they changed
// over the record stored at that moment.

import { boolOr, isFiniteNumber, isRecord, recordOf, textOr, type JsonRecord } from "@/kit";
import { normalizeCustomModels, type CustomModel } from "./customModels";
import { mergeRecord } from "./recordMerge";
import { normalizeSidebarLayout, type SidebarLayout } from "./sidebarLayout";

export const AI_PROVIDER_IDS = [
  "deepseek", "openai", "anthropic", "gemini", "qwen", "kimi", "minimax", "doubao", "nvidia", "grok",
] as const;
export type AiProviderId = (typeof AI_PROVIDER_IDS)[number];

/** Base URL of the default ("deepseek") provider. */
export const DEFAULT_AI_BASE_URL = "https://api.deepseek.com";

export const AI_ADVANCED_KEYS = [
  "protocol", "effort", "checkModelName", "checkApiKey", "checkBaseUrl", "checkProtocol",
  "checkMaxOutputTokens", "checkMaxInputTokens", "checkRequestTimeout", "checkMaxRetries", "checkEffort",
  "maxOutputTokens", "maxInputTokens", "windowTurns", "windowTokens", "requestTimeout", "maxRetries",
] as const;
export type AiAdvancedKey = (typeof AI_ADVANCED_KEYS)[number];
export type AiAdvancedSettings = Record<AiAdvancedKey, string>;

export interface AiSettings {
  provider: AiProviderId;
  apiKey: string;
  label: string;
  model: string;
  baseUrl: string;
  advanced: AiAdvancedSettings;
}

export type UpstreamDisplay = "thumb" | "chip";
export type AgentPanelMode = "dock" | "float";
export type MediaLibraryKind = "image" | "video" | "audio";
export type PowerChartDays = 1 | 7 | 30;
export type PowerChartMetric = "energy" | "calls";

export interface CanvasSettings {
  showMinimap: boolean;
  hideEdges: boolean;
  snapEnabled: boolean;
  showAgentPanel: boolean;
  showSelectionUi: boolean;
  upstreamDisplay: UpstreamDisplay;
  agentPanelSize: { width: number; height: number };
  agentPanelPosition: { left: number; top: number } | null;
  agentPanelDockWidth: number;
  agentPanelMode: AgentPanelMode;
  sidebarLayout: SidebarLayout;
  mediaLibraryKindByWorkflow: Record<string, MediaLibraryKind>;
  powerChartDaysByWorkflow: Record<string, PowerChartDays>;
  powerChartMetricByWorkflow: Record<string, PowerChartMetric>;
}

export interface Settings {
  ai: AiSettings;
  canvas: CanvasSettings;
  customModels: CustomModel[];
  update: { autoCheck: boolean; notify: boolean };
  editors: { resolveExe: string; jianyingExe: string };
}

export const DEFAULT_AGENT_PANEL_SIZE = { width: 380, height: 225 } as const;
export const DEFAULT_AGENT_PANEL_DOCK_WIDTH = 320;

export function defaultSettings(): Settings {
  return {
    ai: {
      provider: "deepseek",
      apiKey: "",
      label: "DeepSeek",
      model: "deepseek-chat",
      baseUrl: DEFAULT_AI_BASE_URL,
      advanced: Object.fromEntries(AI_ADVANCED_KEYS.map((key) => [key, ""])) as AiAdvancedSettings,
    },
    canvas: {
      showMinimap: false,
      hideEdges: false,
      snapEnabled: true,
      showAgentPanel: true,
      showSelectionUi: true,
      upstreamDisplay: "thumb",
      agentPanelSize: { ...DEFAULT_AGENT_PANEL_SIZE },
      agentPanelPosition: null,
      agentPanelDockWidth: DEFAULT_AGENT_PANEL_DOCK_WIDTH,
      agentPanelMode: "float",
      sidebarLayout: normalizeSidebarLayout(),
      mediaLibraryKindByWorkflow: {},
      powerChartDaysByWorkflow: {},
      powerChartMetricByWorkflow: {},
    },
    customModels: [],
    update: { autoCheck: true, notify: true },
    editors: { resolveExe: "", jianyingExe: "" },
  };
}

const positiveOr = (v: unknown, fallback: number) => (isFiniteNumber(v) && v > 0 ? v : fallback);
const oneOf = <T>(v: unknown, allowed: readonly T[], fallback: T): T => (allowed.includes(v as T) ? (v as T) : fallback);

/** Advanced values are texts; a number stored by hand is kept as its text. */
function advancedText(value: unknown): string {
  if (typeof value === "string") return value;
  return isFiniteNumber(value) ? String(value) : "";
}

function normalizeAi(stored: unknown): AiSettings {
  const defaults = defaultSettings().ai;
  const raw = recordOf(stored);
  const storedAdvanced = recordOf(raw.advanced);
  const advanced = { ...defaults.advanced, ...storedAdvanced } as JsonRecord;
  for (const key of AI_ADVANCED_KEYS) advanced[key] = advancedText(advanced[key]);
  return {
    ...raw,
    provider: oneOf(raw.provider, AI_PROVIDER_IDS, "deepseek"),
    apiKey: textOr(raw.apiKey, defaults.apiKey),
    label: textOr(raw.label, defaults.label),
    model: textOr(raw.model, defaults.model),
    baseUrl: textOr(raw.baseUrl, defaults.baseUrl),
    advanced: advanced as AiAdvancedSettings,
  };
}

/** Keeps the entries with a non-empty key whose value is one of the allowed ones. */
function perWorkflow<T>(value: unknown, allowed: readonly T[]): Record<string, T> {
  const result: Record<string, T> = {};
  for (const [key, entry] of Object.entries(recordOf(value))) {
    if (key !== "" && allowed.includes(entry as T)) result[key] = entry as T;
  }
  return result;
}

function normalizeCanvas(stored: unknown): CanvasSettings {
  const defaults = defaultSettings().canvas;
  const raw = recordOf(stored);
  const size = recordOf(raw.agentPanelSize);
  const position = recordOf(raw.agentPanelPosition);
  return {
    showMinimap: boolOr(raw.showMinimap, defaults.showMinimap),
    hideEdges: boolOr(raw.hideEdges, defaults.hideEdges),
    snapEnabled: boolOr(raw.snapEnabled, defaults.snapEnabled),
    showAgentPanel: boolOr(raw.showAgentPanel, defaults.showAgentPanel),
    showSelectionUi: boolOr(raw.showSelectionUi, defaults.showSelectionUi),
    upstreamDisplay: oneOf<UpstreamDisplay>(raw.upstreamDisplay, ["thumb", "chip"], "thumb"),
    agentPanelSize: {
      width: positiveOr(size.width, DEFAULT_AGENT_PANEL_SIZE.width),
      height: positiveOr(size.height, DEFAULT_AGENT_PANEL_SIZE.height),
    },
    agentPanelPosition:
      isFiniteNumber(position.left) && isFiniteNumber(position.top) ? { left: position.left, top: position.top } : null,
    agentPanelDockWidth: positiveOr(raw.agentPanelDockWidth, DEFAULT_AGENT_PANEL_DOCK_WIDTH),
    agentPanelMode: oneOf<AgentPanelMode>(raw.agentPanelMode, ["dock", "float"], "float"),
    sidebarLayout: normalizeSidebarLayout(raw.sidebarLayout),
    mediaLibraryKindByWorkflow: perWorkflow<MediaLibraryKind>(raw.mediaLibraryKindByWorkflow, ["image", "video", "audio"]),
    powerChartDaysByWorkflow: perWorkflow<PowerChartDays>(raw.powerChartDaysByWorkflow, [1, 7, 30]),
    powerChartMetricByWorkflow: perWorkflow<PowerChartMetric>(raw.powerChartMetricByWorkflow, ["energy", "calls"]),
  };
}

function isEmptySettingsValue(value: unknown): boolean {
  return value === undefined || value === null || value === "" || (isRecord(value) && Object.keys(value).length === 0);
}

/** Builds a normalised Settings record from whatever is stored; never writes. */
export function normalizeSettings(stored: unknown): Settings {
  if (isEmptySettingsValue(stored) || !isRecord(stored)) return defaultSettings();
  const update = recordOf(stored.update);
  const editors = recordOf(stored.editors);
  return {
    ai: normalizeAi(stored.ai),
    canvas: normalizeCanvas(stored.canvas),
    customModels: normalizeCustomModels(stored.customModels),
    update: { autoCheck: boolOr(update.autoCheck, true), notify: boolOr(update.notify, true) },
    editors: { resolveExe: textOr(editors.resolveExe, ""), jianyingExe: textOr(editors.jianyingExe, "") },
  };
}

/**
 * The record to write: the keys changed from `base` to `local` laid over `stored`. All three are
 * normalised first, so that a key another window set is not taken for a change of this one just
 * because one side was stored before that key had a value.
 */
export function mergeSettings(base: unknown, local: unknown, stored: unknown): Settings {
  return normalizeSettings(mergeRecord(normalizeSettings(base), normalizeSettings(local), normalizeSettings(stored)));
}
