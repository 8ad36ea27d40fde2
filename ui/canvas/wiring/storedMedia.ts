// Commands on a stored file named by its MD5: the workflow's media registers tell where the file is,
// or that the workflow holds no such file.

import { readScriptFile, writeAudioWaveform, type AudioWaveform } from "../../native";
import { pageMediaRegisters } from "./pageCanvas";

export function readScriptText(workflowId: string, md5: string): Promise<string> {
  return readScriptFile(pageMediaRegisters.script.getPath(workflowId, md5));
}

export function writeStoredAudioWaveform(workflowId: string, waveform: AudioWaveform): Promise<void> {
  return writeAudioWaveform(workflowId, waveform, (md5) => pageMediaRegisters.audio.getEntry(workflowId, md5) !== null);
}
