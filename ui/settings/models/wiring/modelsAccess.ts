// The custom-model list as the models tab reads and writes it: every change is written at once,
// onto a fresh read of the settings.

import { writeClipboardText } from "@/native";
import { subscribeCustomModels } from "@/persistence";
import type { CustomModel } from "../../wiring/records";
import { readSettings, writeSettingsChange } from "../../wiring/settingsAccess";

export const readModels = (): CustomModel[] => readSettings().customModels;

export function writeModels(change: (models: CustomModel[]) => CustomModel[]): CustomModel[] {
  return writeSettingsChange((settings) => ({ ...settings, customModels: change(settings.customModels) })).customModels;
}

/** A random UUID, or a time-and-random id where no UUID source exists. */
export function newModelId(): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  const random = Array.from({ length: 6 }, () => Math.floor(Math.random() * 36).toString(36)).join("");
  return `model-${Date.now().toString(36)}-${random}`;
}

export const copyToClipboard = (text: string): Promise<void> => writeClipboardText(text);

/** Follows the list as other windows change it; answers the unsubscribe function. */
export const followModels = (listener: (models: CustomModel[]) => void): (() => void) => subscribeCustomModels(listener);
