// Reads and writes of the settings for the screen. Every write starts from a fresh read, so what
// other tabs, the canvas or other windows changed meanwhile is kept.

import { getAppDataDir, httpProbe, isDesktop, openAppDataDir, pickEditorProgram } from "@/native";
import { getSettings, saveSettings, saveSettingsNow, settingsWritten, setUpstreamDisplay } from "@/persistence";
import type { AiSettings, Settings, UpstreamDisplay } from "./records";

export const readSettings = (): Settings => getSettings();

/** Applies one change to the stored settings at once; answers the settings as written. */
export function writeSettingsChange(change: (settings: Settings) => Settings): Settings {
  const next = change(getSettings());
  saveSettings(next);
  return next;
}

/**
 * Writes the AI configuration onto the stored settings and flushes the store; rejects when the
 * write does not reach the file. Answers the AI settings as read back.
 */
export async function saveAiSettings(ai: AiSettings): Promise<AiSettings> {
  await saveSettingsNow({ ...getSettings(), ai });
  return getSettings().ai;
}

/**
 * Settles with the AI settings as stored once the settings are in the file: after a save that did not
 * reach it, the store keeps trying until it does.
 */
export async function aiSettingsWritten(): Promise<AiSettings> {
  await settingsWritten();
  return getSettings().ai;
}

export const inDesktop = (): boolean => isDesktop();
export const probe = httpProbe;
export const appDataDir = (): Promise<string> => getAppDataDir();
export const openDataDir = (): Promise<void> => openAppDataDir();
export const pickProgram = (): Promise<string | null> => pickEditorProgram();

/** Also tells every open properties panel, which follow this value live. */
export const writeUpstreamDisplay = (value: UpstreamDisplay): void => setUpstreamDisplay(value);
