// What an install shows while the package arrives: a percentage once the size is known, then the
// installing step.

import type { DownloadEvent } from "@/native";

export type InstallStep = { kind: "downloading"; percent: number | null } | { kind: "installing" };

/** Follows one download's events; a missing or zero size counts as unknown. */
export function followDownload(): (event: DownloadEvent) => InstallStep {
  let total: number | null = null;
  let received = 0;
  return (event) => {
    switch (event.event) {
      case "Started":
        total = event.data.contentLength || null;
        return { kind: "downloading", percent: total === null ? null : 0 };
      case "Progress":
        received += event.data.chunkLength;
        return { kind: "downloading", percent: total === null ? null : Math.min(100, Math.round((received / total) * 100)) };
      default:
        return { kind: "installing" };
    }
  };
}
