// Native command client. Every rejection of these functions is a message text (the command's
// error, or a page-side check's message), never an Error object.

export { isDesktop, windowLabel, invoke, listen, NOT_DESKTOP_MESSAGE } from "./bridge";
export type { BridgeEvent, EventHandler, InvokeArgs, Unlisten } from "./bridge";
export * from "./types";
export { desktopOnlyMessage, missingWorkflowMessage } from "./checks";
export * from "./windows";
export * from "./media";
export * from "./files";
export * from "./clipboard";
export * from "./external";
export * from "./events";
export * from "./dialogs";
export * from "./opener";
export * from "./download";
export * from "./updater";
export { assetUrl, readHead } from "./assets";
export { openStore, getLoadedStore, onStoreChange, onStoreSaveStatus, STORE_CHANGE_EVENT, STORE_SAVE_STATUS_EVENT } from "./store";
export type { StoreHandle, RevisedValue, ConditionalSetResult, StoreChange, StoreSaveStatus, StoreOpenOptions } from "./store";
export * from "./shellWindow";
export * from "./process";
