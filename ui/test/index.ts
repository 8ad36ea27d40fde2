// Test doubles of the desktop shell.
export { FakeBridge } from "./fakeBridge";
export type { CommandHandler, RecordedCall } from "./fakeBridge";
export { FakeStoreBus } from "./fakeStoreBus";
export { loadStoresPage, openStoresWindow } from "./loadPage";
export { watchToasts } from "./toasts";
export { fakeVideo } from "./fakeVideo";
export type { FakeVideo, FakeVideoSetup } from "./fakeVideo";
