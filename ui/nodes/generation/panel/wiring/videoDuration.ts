// Lengths of upstream videos, read from a metadata-only load and kept per address for the page's
// lifetime, failures included, so each file is measured once.

import { useEffect, useState } from "react";

const measurements = new Map<string, Promise<number | null>>();
const known = new Map<string, number | null>();

function loadMetadata(url: string): Promise<number | null> {
  return new Promise((resolve) => {
    const video = document.createElement("video");
    video.preload = "metadata";
    video.muted = true;
    const finish = (seconds: number | null) => {
      video.onloadedmetadata = video.onerror = null;
      video.removeAttribute("src");
      video.load();
      resolve(seconds);
    };
    video.onloadedmetadata = () => finish(Number.isFinite(video.duration) && video.duration > 0 ? video.duration : null);
    video.onerror = () => finish(null);
    video.src = url;
  });
}

export function measureVideoDuration(url: string): Promise<number | null> {
  let measurement = measurements.get(url);
  if (!measurement) {
    measurement = loadMetadata(url).then((seconds) => {
      known.set(url, seconds);
      return seconds;
    });
    measurements.set(url, measurement);
  }
  return measurement;
}

/** The video's length in seconds, null while unknown or without an address. */
export function useUpstreamVideoDuration(url: string | null | undefined): number | null {
  const [measured, setMeasured] = useState<{ url: string; seconds: number | null } | null>(null);
  useEffect(() => {
    if (!url || known.has(url)) return;
    let current = true;
    void measureVideoDuration(url).then((seconds) => {
      if (current) setMeasured({ url, seconds });
    });
    return () => {
      current = false;
    };
  }, [url]);
  if (!url) return null;
  if (known.has(url)) return known.get(url)!;
  return measured?.url === url ? measured.seconds : null;
}
