// The text node: writing on the canvas, inline or from a stored file of any size.
export { TextNodeBody } from "./components/TextNodeBody";
export { FarTextBody } from "./components/FarTextBody";
export { TitleEditor } from "./components/TitleEditor";
export type { TitleEditorProps } from "./components/TitleEditor";
export { openTextEditSession, scriptOf } from "./wiring/textCommit";
export type { TextEditSession } from "./wiring/textCommit";
export { editingRefusal, downloadFileName, EDIT_LIMIT_CU, EDIT_LIMIT_MESSAGE } from "./model/textEditing";
export { readWholeText, refuseOverLimit, scriptPath } from "./wiring/textFiles";
