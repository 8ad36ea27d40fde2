// Reading and saving the settings, and the two settings values that screens follow live:
// the custom-model list and how upstream references are shown.

import { flushStores, getStoreValue, setStoreValue, storeValueWritten, subscribeStoreKeys } from "./appStore";
import { sameCustomModels, type CustomModel } from "./customModels";
import { normalizeSettings, type Settings, type UpstreamDisplay } from "./settingsRecord";
import { SETTINGS_KEY } from "./storeKeys";

export function getSettings(): Settings {
  return normalizeSettings(getStoreValue(SETTINGS_KEY));
}

export function saveSettings(settings: Settings): void {
  setStoreValue(SETTINGS_KEY, settings);
  customModels.replace(settings.customModels);
}

export async function saveSettingsNow(settings: Settings): Promise<void> {
  saveSettings(settings);
  await flushStores();
}

/** Settles once the settings this page holds are in the file: a write that failed lands by its retry. */
export const settingsWritten = (): Promise<void> => storeValueWritten(SETTINGS_KEY);

/** A cached value filled from the settings on first use, whose subscribers hear only of changes. */
function liveSetting<T>(read: (settings: Settings) => T, same: (a: T, b: T) => boolean) {
  let value: { current: T } | null = null;
  const listeners = new Set<(value: T) => void>();
  return {
    get(): T {
      value ??= { current: read(getSettings()) };
      return value.current;
    },
    replace(next: T): void {
      const previous = value;
      value = { current: next };
      if (previous && same(previous.current, next)) return;
      for (const listener of listeners) {
        try {
          listener(next);
        } catch {
          // Other subscribers still hear of the change.
        }
      }
    },
    subscribe(listener: (value: T) => void): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

const customModels = liveSetting((s) => s.customModels, sameCustomModels);
const upstreamDisplay = liveSetting<UpstreamDisplay>((s) => s.canvas.upstreamDisplay, (a, b) => a === b);

export function getCustomModels(): CustomModel[] {
  return customModels.get();
}


export function subscribeCustomModels(listener: (models: CustomModel[]) => void): () => void {
  customModels.get();
  return customModels.subscribe(listener);
}

export function getUpstreamDisplay(): UpstreamDisplay {
  return upstreamDisplay.get();
}

export function setUpstreamDisplay(next: UpstreamDisplay): void {
  const settings = getSettings();
  if (settings.canvas.upstreamDisplay !== next) {
    saveSettings({ ...settings, canvas: { ...settings.canvas, upstreamDisplay: next } });
  }
  upstreamDisplay.replace(next);
}

export function subscribeUpstreamDisplay(listener: (value: UpstreamDisplay) => void): () => void {
  upstreamDisplay.get();
  return upstreamDisplay.subscribe(listener);
}

/** Follows settings changes made in other windows (once per page, at start-up). */
export async function watchSettings(): Promise<void> {
  await subscribeStoreKeys([SETTINGS_KEY], () => {
    const settings = getSettings();
    customModels.replace(settings.customModels);
    upstreamDisplay.replace(settings.canvas.upstreamDisplay);
  });
}
