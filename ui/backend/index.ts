// The backend service as the page sees it: requests and their errors, the session (tokens, guest
// token, balance), the push socket, the model catalogue with its prices and picker lists, and the
// seam where the runtime of the user's own models plugs in.
export { AnswerTooLargeError, ApiError, ErrorCode, NETWORK_FAILURE_MESSAGE, isApiError } from "./model/apiError";
export { CustomModelError } from "./model/customModelError";
export type { TaskStatus, TaskStatusItem, TaskState } from "./model/taskStatus";
export { MEDIA_MODEL_TYPES, MODEL_TYPES } from "./model/catalogue";
export type { Catalogue, MediaModelType, ModelRecord, ModelType } from "./model/catalogue";
export {
  parseParamFields,
  isRangeField,
  resolveRangeValue,
  isFieldIgnored,
} from "./model/paramFields";
export type { ParamField, ParamOption, ParamValues } from "./model/paramFields";
export { unitPrice, totalPrice } from "./model/pricing";
export { letterLogo } from "./model/logos";
export type { ModelLogo } from "./model/logos";
export type { ModelOption } from "./model/modelOptions";
export * from "./wiring";
export * from "./tasks";
export * from "./account";
export * from "./usage";
