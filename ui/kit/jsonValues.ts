// Reading values of untyped JSON (stored files, command answers): each check answers the value
// when it has the expected shape, else the fallback.

export type JsonRecord = Record<string, unknown>;

export function isRecord(value: unknown): value is JsonRecord {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export const recordOf = (v: unknown): JsonRecord => (isRecord(v) ? v : {});
export const textOr = (v: unknown, fallback: string) => (typeof v === "string" ? v : fallback);
export const boolOr = (v: unknown, fallback: boolean) => (typeof v === "boolean" ? v : fallback);
export const isFiniteNumber = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
