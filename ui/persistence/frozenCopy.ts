// Values that the page hands out from a cache and later compares with what it holds: a caller that
// edited one in place would make its change invisible to the comparison, so they are frozen.

/** Values this module froze, all the way down; they are handed on as they are. */
const frozenByUs = new WeakSet<object>();

/**
 * A deeply frozen copy of a JSON value. Parts that came out of an earlier call are shared rather than
 * copied again, so freezing a list where one entry changed copies only that entry.
 */
export function frozenCopy<T>(value: T): T {
  if (typeof value !== "object" || value === null || frozenByUs.has(value)) return value;
  const copy: unknown = Array.isArray(value)
    ? value.map((item: unknown) => frozenCopy(item))
    : Object.fromEntries(Object.entries(value).map(([key, item]) => [key, frozenCopy(item)]));
  frozenByUs.add(Object.freeze(copy as object));
  return copy as T;
}
