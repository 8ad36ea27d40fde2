// The parts every generation panel shares: the frame, the model and parameter pickers, the price,
// the generate button, the generating display and the hand-over to the task manager.
import "./components/panel.css";

export { DEFAULT_MODEL_IDS, GENERATION_FAILED, MEDIA_TYPE_OF, NO_POWER_MESSAGE, OFFLINE_MODEL_MESSAGE } from "./model/kinds";
export type { GenerationKind } from "./model/kinds";
export type { OfflineModel } from "./model/modelChoice";
export { COUNT_KEY, countNumber } from "./model/countParam";
export type { ParamMap } from "./model/currentValues";
export type { ReferenceKinds } from "./model/price";
export { blockReasonsOf, firstBlockReason } from "./model/blockReasons";
export type { BlockReason } from "./model/blockReasons";
export { CUSTOM_NO_TASK_ID_MESSAGE } from "./model/handOverRules";
export { openLoginPrompt } from "./store/loginPrompt";
export { useModelChoice } from "./wiring/useModelChoice";
export type { ModelChoice } from "./wiring/useModelChoice";
export { useParamChoice } from "./wiring/useParamChoice";
export type { ParamChoice } from "./wiring/useParamChoice";
export { usePrice } from "./wiring/usePrice";
export type { PriceInfo, PriceRequest } from "./wiring/usePrice";
export { measureVideoDuration, useUpstreamVideoDuration } from "./wiring/videoDuration";
export { handOverGeneration } from "./wiring/handOver";
export type { HandOverRequest } from "./wiring/handOver";
export { showGenerationError } from "./wiring/errors";
export { ModelPicker } from "./components/ModelPicker";
export type { ModelPickerProps } from "./components/ModelPicker";
export { ParamPicker } from "./components/ParamPicker";
export { PriceTag } from "./components/PriceTag";
export { GenerateButton } from "./components/GenerateButton";
export type { GenerateButtonProps } from "./components/GenerateButton";
export { GenerationPanelFrame } from "./components/GenerationPanelFrame";
export type { GenerationPanelFrameProps } from "./components/GenerationPanelFrame";
export { GenerationProgress } from "./components/GenerationProgress";
export { LoginPromptHost } from "./components/LoginPromptHost";
