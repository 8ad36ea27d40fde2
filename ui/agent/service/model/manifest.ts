// The agent package manifest the backend publishes, and how its size is shown.

export interface AgentManifest {
  version: string;
  url: string;
  sha256: string;
  size: number;
}

export const MANIFEST_PATH = "/api/app/download/agent-latest.json";

const MIB = 1_048_576;

/** " · 最新版本 1.2.0 · 约 3 MB": never below one megabyte. */
export function manifestText(manifest: Pick<AgentManifest, "version" | "size">): string {
  return ` · 最新版本 ${manifest.version} · 约 ${Math.max(1, Math.round(manifest.size / MIB))} MB`;
}
