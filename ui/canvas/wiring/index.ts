// The canvas document wired to the page's stores and native commands.
export { pageMediaRegisters, startPageAutosave, pageAutosave, openWorkflowInCanvas, loadWorkflowManifests } from "./pageCanvas";
export { keptCanvasFileAccess } from "./canvasFileAccess";
export { nativeMediaCommands } from "./mediaCommands";
export { setWorkflowIndexSaves, workflowIndexSaveTarget } from "./saveTarget";
export type { WorkflowIndexSaves } from "./saveTarget";
export { readScriptText, writeStoredAudioWaveform } from "./storedMedia";
export { isDocumentFromFile } from "./documentSource";
export { isWindowClosing, setWindowClosing } from "./windowClosing";
