// The small picture before a media node's title.

import type { MediaFrameType } from "../model/frameTypes";

const PATHS: Readonly<Record<MediaFrameType, string>> = {
  image: "M2 3h12v10H2z M4 11l3-4 2 2.5 1.5-1.5L13 11z",
  video: "M2 4h9v8H2z M11 7l3-2v6l-3-2z",
  audio: "M6 3v7.5a2 2 0 1 1-1-1.7V3h6v2H6z",
  group: "M2 2h4v1H3v3H2z M10 2h4v4h-1V3h-3z M2 10h1v3h3v1H2z M13 10h1v4h-4v-1h3z",
};

export function MediaFrameIcon({ type }: { type: MediaFrameType }) {
  return (
    <svg className={`media-node__icon media-node__icon--${type}`} viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d={PATHS[type]} fill="currentColor" fillRule="evenodd" />
    </svg>
  );
}
