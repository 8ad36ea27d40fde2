// Reads a video's duration from its metadata without touching any node's element.

const PROBE_LIMIT_MS = 10_000;

/** The duration in seconds, or NaN when the metadata does not load in time. */
export function probeVideoDuration(url: string): Promise<number> {
  return new Promise((resolve) => {
    const probe = document.createElement("video");
    const finish = () => {
      clearTimeout(timer);
      const duration = probe.duration;
      probe.removeAttribute("src");
      probe.load();
      resolve(Number.isFinite(duration) ? duration : Number.NaN);
    };
    const timer = setTimeout(finish, PROBE_LIMIT_MS);
    probe.preload = "metadata";
    probe.muted = true;
    probe.addEventListener("loadedmetadata", finish, { once: true });
    probe.addEventListener("error", finish, { once: true });
    probe.src = url;
  });
}
