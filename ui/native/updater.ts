// Client of the shell's updater plug-in (docs/updater.md, "The updater plug-in"). A check that
// finds a newer version answers a handle; through it the page downloads and installs that update
// and then releases it with close().

import { invoke, listen } from "./bridge";

export const UPDATER_PROGRESS_EVENT = "updater://progress";

/** Download progress: the announced size (if any), each step's byte count, then the end. */
export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

export type DownloadListener = (event: DownloadEvent) => void;

/** What a check answers when a newer version exists. */
export interface UpdateInfo {
  rid: number;
  version: string;
  currentVersion: string;
  /** Release notes. */
  body?: string;
  /** Publication date, as the update server gives it. */
  date?: string;
}

export interface Update extends Readonly<UpdateInfo> {
  /** Downloads and verifies the package; the shell keeps it for install(). */
  download(onEvent?: DownloadListener): Promise<void>;
  install(): Promise<void>;
  downloadAndInstall(onEvent?: DownloadListener): Promise<void>;
  /** Releases the handle; a downloaded package not yet installed is dropped. */
  close(): Promise<void>;
}

type ProgressPayload = DownloadEvent & { rid: number };

const cmd = (name: string) => `plugin:updater|${name}`;

/** The newer version the update server offers, or null when the application is up to date. */
export async function checkForUpdate(): Promise<Update | null> {
  const info = await invoke<UpdateInfo | null>(cmd("check"));
  return info === null ? null : updateHandle(info);
}

function updateHandle(info: UpdateInfo): Update {
  const { rid } = info;
  return {
    ...info,
    download: (onEvent) => callWithProgress(cmd("download"), rid, onEvent),
    install: () => invoke<null>(cmd("install"), { rid }).then(() => undefined),
    downloadAndInstall: (onEvent) => callWithProgress(cmd("download_and_install"), rid, onEvent),
    close: () => invoke<null>(cmd("close"), { rid }).then(() => undefined),
  };
}

/**
 * Runs a downloading command and hands its progress events to the listener. Events and the answer
 * travel separately, so an event may still be on its way when the answer arrives; the answer says
 * how many were sent, and the call settles once all of them were handed over.
 */
async function callWithProgress(command: string, rid: number, onEvent?: DownloadListener): Promise<void> {
  let delivered = 0;
  let expected = Infinity;
  let allDelivered: () => void = () => {};
  const everyEvent = new Promise<void>((resolve) => (allDelivered = resolve));
  const unlisten = listen<ProgressPayload>(UPDATER_PROGRESS_EVENT, ({ payload }) => {
    if (payload.rid !== rid) return;
    delivered += 1;
    try {
      onEvent?.(downloadEvent(payload));
    } finally {
      if (delivered >= expected) allDelivered();
    }
  });
  try {
    const answer = await invoke<{ progressEvents: number }>(command, { rid });
    expected = answer.progressEvents;
    if (delivered < expected) await everyEvent;
  } finally {
    unlisten();
  }
}

function downloadEvent(payload: ProgressPayload): DownloadEvent {
  const { rid: _rid, ...event } = payload;
  return event;
}
