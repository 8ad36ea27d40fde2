// What a media node's header calls it when its label is empty.

import type { MediaFrameType } from "./frameTypes";

/** The word shown for a node of the type that has neither a label nor a stored file's name. */
export const UNTITLED_WORDS: Readonly<Record<MediaFrameType, string>> = {
  image: "图片",
  video: "视频",
  audio: "音频",
  group: "未命名分组",
};

/** The stored file's name (already without its extension), else the type's word. */
export function fallbackTitleOf(type: MediaFrameType, storedName: string | null | undefined): string {
  return storedName ? storedName : UNTITLED_WORDS[type];
}
