// The CORS answers the backend owes the page, whose origin is app://localhost: preflights are
// checked (origin, method, headers) and answered; other origins get no CORS headers at all.

export const APP_ORIGIN = "app://localhost";
export const ALLOWED_METHODS = ["GET", "POST", "PUT", "OPTIONS"];
export const ALLOWED_HEADERS = ["authorization", "content-type", "accept", "idempotency-key"];
const MAX_AGE_SECONDS = 600;

/** Headers for an answer to a request from `origin`. */
export function corsHeaders(origin) {
  return origin === APP_ORIGIN ? { "Access-Control-Allow-Origin": APP_ORIGIN, Vary: "Origin" } : { Vary: "Origin" };
}

/** The answer to an OPTIONS preflight: 204 with the allowances, or 403 when any part is not allowed. */
export function preflight(headers) {
  const method = headers["access-control-request-method"] ?? "";
  const asked = (headers["access-control-request-headers"] ?? "")
    .split(",")
    .map((h) => h.trim().toLowerCase())
    .filter(Boolean);
  const allowed = headers.origin === APP_ORIGIN && ALLOWED_METHODS.includes(method) && asked.every((h) => ALLOWED_HEADERS.includes(h));
  if (!allowed) return { status: 403, headers: { Vary: "Origin" } };
  return {
    status: 204,
    headers: {
      ...corsHeaders(APP_ORIGIN),
      "Access-Control-Allow-Methods": ALLOWED_METHODS.join(", "),
      "Access-Control-Allow-Headers": ALLOWED_HEADERS.join(", "),
      "Access-Control-Max-Age": String(MAX_AGE_SECONDS),
    },
  };
}
