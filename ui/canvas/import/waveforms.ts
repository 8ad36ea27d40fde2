// Waveforms of stored audio: the cached file the native core keeps, or one computed in the page
// from the decoded audio and written back for next time.

import { decodeRateFor, peaksOf, type Waveform } from "./model/waveformPeaks";

export interface DecodedAudio {
  sampleRate: number;
  length: number;
  duration: number;
  channels: ArrayLike<number>[];
}

export interface WaveformServices {
  read(workflowId: string, md5: string): Promise<Waveform | null>;
  write(workflowId: string, waveform: Waveform): Promise<void>;
  /** The stored audio file's path from the workflow's audio manifest, or null. */
  audioPath(workflowId: string, md5: string): string | null;
  assetUrl(path: string): string;
  /** The duration (seconds) the media element's metadata gives, or null. */
  probeDuration(url: string): Promise<number | null>;
  /** Fetches and decodes the file at the rate. */
  decode(url: string, sampleRate: number): Promise<DecodedAudio>;
}

export const NO_WORKFLOW_MESSAGE = "音波解析缺少 workflowId";
export const AUDIO_NOT_FOUND_MESSAGE = "找不到音频文件";

export interface Waveforms {
  /** The cached waveform file, read once per file; failures count as none. */
  read(workflowId: string, md5: string): Promise<Waveform | null>;
  /** The cached waveform, else one computed now; a failure reaches the caller and is not kept. */
  readOrCompute(workflowId: string, md5: string): Promise<Waveform>;
}

export function createWaveforms(services: WaveformServices): Waveforms {
  const reads = new Map<string, Promise<Waveform | null>>();
  const computations = new Map<string, Promise<Waveform>>();
  const keyOf = (workflowId: string, md5: string) => `${workflowId}\n${md5}`;

  const read = (workflowId: string, md5: string) => {
    const key = keyOf(workflowId, md5);
    let request = reads.get(key);
    if (!request) {
      request = services.read(workflowId, md5).catch(() => null);
      reads.set(key, request);
    }
    return request;
  };

  const compute = async (workflowId: string, md5: string): Promise<Waveform> => {
    if (!workflowId) throw NO_WORKFLOW_MESSAGE;
    const path = services.audioPath(workflowId, md5);
    if (path === null) throw AUDIO_NOT_FOUND_MESSAGE;
    const url = services.assetUrl(path);
    const rate = decodeRateFor(await services.probeDuration(url));
    const audio = await services.decode(url, rate);
    const waveform: Waveform = {
      md5,
      duration: audio.duration,
      sampleRate: audio.sampleRate,
      peaks: peaksOf(audio.channels, audio.length),
    };
    await services.write(workflowId, waveform);
    return waveform;
  };

  return {
    read,
    readOrCompute(workflowId, md5) {
      const key = keyOf(workflowId, md5);
      let computation = computations.get(key);
      if (!computation) {
        computation = (async () => (await read(workflowId, md5)) ?? compute(workflowId, md5))();
        computations.set(key, computation);
        computation.then(
          (waveform) => reads.set(key, Promise.resolve(waveform)),
          () => computations.delete(key),
        );
      }
      return computation;
    },
  };
}
