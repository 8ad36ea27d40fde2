// Thumbnails of stored images and posters of stored videos, made by the native core on request:
// one request per file at a time, a few at once across the page, none waited on for long.

import { createSlotLimiter, type SlotLimiter } from "./model/slotLimiter";

/** Answers an address of the derived picture, or null. */
export type DeriveCommand = (workflowId: string, md5: string, ext: string) => Promise<string | null>;

export const DERIVE_SLOTS = 3;
export const DERIVE_LIMIT_MS = 20_000;

export interface DerivedMedia {
  thumbnail(workflowId: string, md5: string, ext: string): Promise<string | null>;
  /** The thumbnail's address when the page already has it, so that a picture drawn again shows it at once. */
  knownThumbnail(workflowId: string, md5: string): string | undefined;
  poster(workflowId: string, md5: string, ext: string): Promise<string | null>;
}

export function createDerivedMedia(
  commands: { thumbnail: DeriveCommand; poster: DeriveCommand },
  limiter: SlotLimiter = createSlotLimiter(DERIVE_SLOTS),
): DerivedMedia {
  const cached = (command: DeriveCommand) => {
    const requests = new Map<string, Promise<string | null>>();
    const answered = new Map<string, string>();
    const keyOf = (workflowId: string, md5: string) => `${workflowId}\n${md5}`;
    const request = (workflowId: string, md5: string, ext: string) => {
      const key = keyOf(workflowId, md5);
      const made = requests.get(key);
      if (made) return made;
      const asked = limiter.run(() => command(workflowId, md5, ext), DERIVE_LIMIT_MS);
      requests.set(key, asked);
      void asked.then((address) => {
        if (requests.get(key) !== asked) return;
        if (address !== null) answered.set(key, address);
        // Nothing answered is forgotten, so the next request tries again.
        else requests.delete(key);
      });
      return asked;
    };
    return { request, known: (workflowId: string, md5: string) => answered.get(keyOf(workflowId, md5)) };
  };
  const thumbnails = cached(commands.thumbnail);
  return { thumbnail: thumbnails.request, knownThumbnail: thumbnails.known, poster: cached(commands.poster).request };
}
