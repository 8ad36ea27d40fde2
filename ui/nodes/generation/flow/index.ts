// The generate flows' shared steps: the checks' common texts, the in-flight guard, reading
// references for a request, and the page's operations the flows run on.
export { ACTIVE_TASK_MESSAGE, NO_WORKFLOW_MESSAGE, firstStop, overLimitStop, stopFor, stopIf, stopWith } from "./model/flowStop";
export type { FlowStop } from "./model/flowStop";
export { limitSourcesOf } from "./model/limitSources";
export { REFERENCE_PLACEHOLDERS, REFERENCE_SIZE_CAP, ReferenceTooLargeError } from "./model/referenceData";
export { busyStop, endWith, isBlank, sendWithReferences, storedPrompt } from "./flowSteps";
export type { FlowEnv, GenerateInput } from "./flowSteps";
export { inFlight } from "./store/inFlight";
export { readReferenceData } from "./wiring/readReference";
export { pageFlowEnv } from "./wiring/pageFlowEnv";
export { KindSelect } from "./components/KindSelect";
export type { KindOption } from "./components/KindSelect";
export { GenerationPanel, usePanelBasics } from "./components/GenerationPanel";
export type { PanelBasics } from "./components/GenerationPanel";
