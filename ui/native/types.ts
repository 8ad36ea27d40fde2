// Records exchanged with the native commands (the storing commands' SavedMedia is in the kind table).

export interface AudioWaveform {
  md5: string;
  duration: number;
  sampleRate: number;
  peaks: (number | null)[];
}

export interface SweepResult {
  skippedOpen: boolean;
  scriptsMoved: number;
  thumbsDeleted: number;
  waveformsDeleted: number;
  bytes: number;
}

export interface ClipboardFile {
  path: string;
  /** The staged copy's display name; none (or null) keeps the file's own name. */
  name?: string | null;
}

export interface ClipboardPayloadWrite {
  json: string;
  imageFile?: ClipboardFile | null;
  videoFile?: ClipboardFile | null;
  audioFile?: ClipboardFile | null;
  textFile?: ClipboardFile | null;
  textValue?: string | null;
  payloadOnly?: boolean;
  files?: ClipboardFile[];
}

export interface BridgeMedia {
  md5: string;
  name: string;
  path: string;
}

export interface BridgeResult {
  code: number;
  logs: { level: string; text: string }[];
}

export interface ResolveExport {
  project: string;
  videos: BridgeMedia[];
  images: BridgeMedia[];
  audios: BridgeMedia[];
  resolveExe: string | null;
}

export interface HttpProbeRequest {
  url: string;
  method: string;
  headers: { name: string; value: string }[];
  body?: string;
}

/** Why a probe's body is not the whole content: past the probe's bound, or the read failed midway. */
export type HttpProbeTruncation = { reason: "limit" } | { reason: "read"; error: string };

export interface HttpProbeResponse {
  status: number;
  ok: boolean;
  /** The content, or its first `PROBE_BODY_MAX_BYTES` when `truncated` says so. */
  body: string;
  /** Null when `body` is the whole content. */
  truncated: HttpProbeTruncation | null;
}

export interface AgentStatus {
  installed: boolean;
  version: string | null;
  childRunning: boolean;
  portListening: boolean;
  adopted: boolean;
}

export interface AgentInstallRequest {
  version: string;
  url: string;
  sha256: string;
  size: number;
}

export interface AgentStartRequest {
  apiKey: string;
  baseUrl: string;
  model: string;
  envExtra: { name: string; value: string }[];
}

export type AgentProgressPhase = "download" | "extract" | "ready";

export interface AgentProgress {
  phase: AgentProgressPhase;
  percent: number;
}

/** Playback session kept by the core for the fullscreen player (snake_case as the core answers it). */
export interface FullscreenVideoSession {
  url: string;
  start_time: number;
  autoplay: boolean;
  owner_label: string;
}

export interface FullscreenVideoExit {
  current_time: number | null;
  playing: boolean;
}
