// Test doubles of the desktop shell.
export { FakeBridge } from "./fakeBridge";
export type { CommandHandler, RecordedCall } from "./fakeBridge";
export { FakeStoreBus } from "./fakeStoreBus";
export { loadStoresPage, openStoresWindow } from "./loadPage";
export { watchToasts } from "./toasts";
export { FakeBackend, FakeSocket, FAKE_BACKEND_BASE, endlessBody, openBackendWindow, backendTestBed, TEST_START_TIME } from "./fakeBackend";
export type { FakeReply, SentRequest } from "./fakeBackend";
export { fakeVideo } from "./fakeVideo";
export type { FakeVideo, FakeVideoSetup } from "./fakeVideo";
export { FakeAgentSocket } from "./fakeAgentSocket";
