// Thumbnails of stored images and posters of stored videos, made by the native core on request:
// one request per file at a time, a few at once across the page, none waited on for long.

import { createSlotLimiter, type SlotLimiter } from "./model/slotLimiter";

/** Answers an address of the derived picture, or null. */
export type DeriveCommand = (workflowId: string, md5: string, ext: string) => Promise<string | null>;

export const DERIVE_SLOTS = 3;
export const DERIVE_LIMIT_MS = 20_000;

export interface DerivedMedia {
  thumbnail(workflowId: string, md5: string, ext: string): Promise<string | null>;
  poster(workflowId: string, md5: string, ext: string): Promise<string | null>;
}

export function createDerivedMedia(
  commands: { thumbnail: DeriveCommand; poster: DeriveCommand },
  limiter: SlotLimiter = createSlotLimiter(DERIVE_SLOTS),
): DerivedMedia {
  const cached = (command: DeriveCommand) => {
    const requests = new Map<string, Promise<string | null>>();
    return (workflowId: string, md5: string, ext: string) => {
      const key = `${workflowId}\n${md5}`;
      let request = requests.get(key);
      if (!request) {
        request = limiter.run(() => command(workflowId, md5, ext), DERIVE_LIMIT_MS);
        requests.set(key, request);
        // Nothing answered is forgotten, so the next request tries again.
        void request.then((address) => {
          if (address === null && requests.get(key) === request) requests.delete(key);
        });
      }
      return request;
    };
  };
  return { thumbnail: cached(commands.thumbnail), poster: cached(commands.poster) };
}
