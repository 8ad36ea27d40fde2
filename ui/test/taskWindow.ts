// A window of the application page for task manager tests: stores on the shared bus, the backend
// client on the fake backend, the native media commands answered in memory, one workflow shown in
// its canvas, and the task manager started and attached to it.

import type { InvokeArgs } from "../native/bridge";
import type { FakeBridge } from "./fakeBridge";
import { FakeBackend, openBackendWindow } from "./fakeBackend";
import type { FakeStoreBus } from "./fakeStoreBus";

export const TASK_WF = "wf-1700000000000";
export const canvasFile = (workflowId = TASK_WF) => `canvases/${workflowId}/canvas.json`;

/** The MD5 the fake native side gives a stored address: equal paths (queries aside) give equal files. */
export const md5Of = (source: string) => `md5-${source.split("?")[0]!.replace(/[^a-z0-9]/gi, "").slice(-12)}`;

const STORE_COMMANDS = [
  ["image", "save_image_from_url", "save_image_bytes"],
  ["video", "save_video_from_url", "save_video_bytes"],
  ["audio", "save_audio_from_url", "save_audio_bytes"],
] as const;

/** Stores every address and byte array it is given, as the native commands would. */
export function answerMediaCommands(bridge: FakeBridge): void {
  for (const [, fromUrl, bytes] of STORE_COMMANDS) {
    bridge.handle(fromUrl, (args: InvokeArgs) => {
      if (!/^https?:\/\//.test(String(args.url))) throw `无效的地址: ${String(args.url)}`;
      const md5 = md5Of(String(args.url));
      return { md5, ext: String(args.ext), path: `/d/${md5}.${String(args.ext)}`, name: `${md5}.${String(args.ext)}`, size: 1 };
    });
    bridge.handle(bytes, (args: InvokeArgs) => {
      const md5 = md5Of(`bytes${String((args.bytes as Uint8Array).length)}${String(args.ext)}`);
      return { md5, ext: String(args.ext), path: `/d/${md5}.${String(args.ext)}`, name: `${String(args.name)}.${String(args.ext)}`, size: 1 };
    });
  }
}

export interface TaskWindowOptions {
  label?: string;
  /** The labels the shell answers for its window list (main's adoption). */
  windows?: () => string[];
  /** Runs before the window reads its tokens and starts its task manager. */
  before?: (bridge: FakeBridge) => void | Promise<void>;
  attach?: boolean;
}

export async function openTaskWindow(bus: FakeStoreBus, backend: FakeBackend, options: TaskWindowOptions = {}) {
  const label = options.label ?? "main";
  const { bridge, stores, api } = await openBackendWindow(bus, backend, label);
  answerMediaCommands(bridge);
  bridge.handle("plugin:window|get_all_windows", () => options.windows?.() ?? [label]);
  await options.before?.(bridge);
  await api.backendStartSteps.watchTokens();
  const canvas = await import("../canvas");
  await canvas.openWorkflowInCanvas(TASK_WF);
  await api.initGenerationTasks();
  if (options.attach ?? true) api.attachWorkflowTasks(TASK_WF);
  const node = (id: string) => canvas.canvasStore.getState().nodes.find((candidate) => candidate.id === id);
  const task = (clientTaskId: string) => api.getGenerationTask(clientTaskId);
  return { bridge, stores, api, canvas, node, task, label };
}

export type TaskWindow = Awaited<ReturnType<typeof openTaskWindow>>;

export function mediaNode(id: string, type: "image" | "video" | "audio", data: Record<string, unknown> = {}) {
  return { id, type, position: { x: 0, y: 0 }, data };
}

/** The outcome of a task's `done` once it settles, without an unhandled rejection meanwhile. */
export function settled<T>(done: Promise<T>) {
  return done.then(
    (value) => ({ ok: true as const, value }),
    (error: unknown) => ({ ok: false as const, error }),
  );
}

export interface StartOptions {
  kind?: "image" | "video" | "audio";
  nodeId?: string;
  model?: string;
  source?: "custom";
  params?: Record<string, unknown>;
  /** The panel's creation step; by default the backend's generate endpoint with the record's key. */
  submit?: (clientTaskId: string) => Promise<{ taskId?: string; urls?: string[] }>;
}

export function startTask(w: TaskWindow, options: StartOptions = {}) {
  const model = options.model ?? "img-1";
  const params = options.params ?? { prompt: "猫" };
  const started = w.api.startGenerationTask({
    kind: options.kind ?? "image",
    workflowId: TASK_WF,
    nodeId: options.nodeId ?? "n1",
    model,
    source: options.source,
    params,
    submit: options.submit ?? ((key) => w.api.createMediaTask(model, params, key)),
  });
  return { ...started, id: started.task.clientTaskId, outcome: settled(started.done) };
}
