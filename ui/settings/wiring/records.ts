// The stored settings record as the settings screen edits it. Only its shapes and constants; the
// reads and writes are in settingsAccess.ts.

export {
  AI_ADVANCED_KEYS,
  AI_PROVIDER_IDS,
  DEFAULT_AI_BASE_URL,
  DEFAULT_AGENT_PANEL_DOCK_WIDTH,
  DEFAULT_AGENT_PANEL_SIZE,
  normalizeSidebarLayout,
} from "@/persistence";
export type {
  AiAdvancedKey,
  AiAdvancedSettings,
  AiProviderId,
  AiSettings,
  CanvasSettings,
  CustomModel,
  CustomModelType,
  CustomModelVar,
  Settings,
  UpstreamDisplay,
} from "@/persistence";
