/** Fakes shared by the import tests: a canvas view over a fresh canvas store, and the page services. */

import { vi } from "vitest";
import { createNode } from "../model/nodeFactory";
import type { XY } from "../model/types";
import { createCanvasStore, type CanvasStore } from "../store/canvasStore";
import type { CanvasViewApi, ScreenPoint } from "../view/viewApi";
import type { ImportServices, StoredMedia } from "./importServices";
import type { PasteEventServices } from "./pasteEvent";
import { createPendingMediaRegistry } from "./store/pendingMedia";

/** A view whose canvas is the client area shifted by (-100, -50), at zoom 1. */
export function fakeView(store: CanvasStore, workflowId = "wf-1", pointer: ScreenPoint | null = null): CanvasViewApi {
  const toCanvas = (p: ScreenPoint): XY => ({ x: p.x - 100, y: p.y - 50 });
  return {
    workflowId,
    screenToCanvas: toCanvas,
    topLeftAtScreenPoint: (_type, p) => toCanvas(p),
    makeNode(type, position, extra = {}) {
      const node = createNode(type, position, extra, { existing: store.getState().nodes });
      store.getState().addNode(node);
      return node;
    },
    handleSidebarAddNode: () => {
      throw new Error("not used");
    },
    insertMediaNode: () => {
      throw new Error("not used");
    },
    lastPointer: () => pointer,
    canvasElement: () => null,
    flushSave: vi.fn(async () => {}),
  };
}

export function stored(md5: string, size = 10, ext = "png"): StoredMedia {
  return { md5, ext, size };
}

export interface FakeServices extends PasteEventServices {
  store: CanvasStore;
  released: string[];
  errors: string[];
}

export function fakeServices(overrides: Partial<PasteEventServices> = {}): FakeServices {
  const released: string[] = [];
  const errors: string[] = [];
  let objectUrls = 0;
  const services: ImportServices = {
    store: createCanvasStore(),
    pending: createPendingMediaRegistry((url) => released.push(url)),
    fileSizes: async (paths) => paths.map(() => 1),
    storeFile: async (_kind, _wf, path) => stored(`md5-of-${path}`),
    storeFileOfMd5: async () => {
      throw new Error("no such file");
    },
    storeBytes: async (_kind, _wf, _bytes, ext) => ({ md5: "bytes-md5", ext }),
    clipboardFilePaths: async () => [],
    createObjectUrl: () => `blob:${++objectUrls}`,
    releaseObjectUrl: (url) => released.push(url),
    snapEnabled: () => true,
    showError: (message) => errors.push(message),
    now: () => 1_700_000_000_000,
  };
  return {
    ...services,
    holdsNodePayload: async () => false,
    readSystemClipboard: async () => [],
    importPaths: async () => {},
    ...overrides,
    released,
    errors,
  } as FakeServices;
}

/** Resolves once every queued task and timer-free continuation has run. */
export async function settle(): Promise<void> {
  for (let i = 0; i < 20; i++) await Promise.resolve();
  await new Promise((resolve) => setTimeout(resolve, 0));
}
