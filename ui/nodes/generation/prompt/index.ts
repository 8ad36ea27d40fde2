// The prompt of a generation panel: the rich field with "@" mentions, the node's upstream references
// (collection, order, labels, model limits, chips, previews), the full-window editor and translation.
export { PromptField } from "./components/PromptField";
export type { PromptFieldProps } from "./components/PromptField";
export { NodePromptEditor } from "./components/NodePromptEditor";
export type { NodePromptEditorProps } from "./components/NodePromptEditor";
export { usePromptDraft } from "./components/usePromptDraft";
export type { PromptDraft } from "./components/usePromptDraft";
export { useNodeReferences } from "./components/useNodeReferences";
export { useCentreOnNode } from "./components/useCentreOnNode";
export { ReferenceChips } from "./components/chips/ReferenceChips";
export type { ReferenceChipsProps } from "./components/chips/ReferenceChips";
export { TranslateButton } from "./components/TranslateButton";
export { UpstreamPreview } from "./components/preview/UpstreamPreview";
export type { UpstreamPreviewProps } from "./components/preview/UpstreamPreview";
export { useHoverPreview } from "./components/preview/useHoverPreview";
export type { HoverPreview } from "./components/preview/useHoverPreview";
export { collectUpstream, orderReferences, referenceItems } from "./model/references";
export type { Reference, ReferenceItem, ReferencePanel, ReferenceType, Upstream } from "./model/references";
export { referenceBlockReason, referenceLimits } from "./model/limits";
export type { LimitSources, ReferenceLimits } from "./model/limits";
export { nodeReferences } from "./model/nodeReferences";
export { rewritePromptForRequest } from "./model/promptRewrite";
