// The backend's addresses: request URLs and the push socket's address, built from one base.

const trimTrailingSlashes = (base: string) => base.replace(/\/+$/, "");

export function requestUrl(base: string, path: string): string {
  return trimTrailingSlashes(base) + (path.startsWith("/") ? path : `/${path}`);
}

/** The base with its HTTP scheme turned into the WebSocket one; throws for a base of another scheme. */
export function pushSocketAddress(base: string, token: string): string {
  const match = /^http(s?):(.*)$/i.exec(trimTrailingSlashes(base.trim()));
  if (!match) throw new Error("backend base is not an HTTP address");
  return `ws${match[1]!.toLowerCase()}:${match[2]}/ws/chat?token=${encodeURIComponent(token)}`;
}
