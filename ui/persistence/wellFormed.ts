// What the page writes to a store is well-formed text throughout. A lone half of a surrogate pair
// (a cut through an emoji, a hand-edited "\ud83c") is no JSON the core accepts: the write of the
// whole value would be refused, and with it every later write of a value that still holds it.

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
const REPLACEMENT = "\uFFFD";

/** The web view's own check, where it has one: far quicker than a pattern over a long text. */
const nativeCheck = (String.prototype as { isWellFormed?: (this: string) => boolean }).isWellFormed;

/** The text with each lone surrogate replaced by U+FFFD; the same text when it has none. */
export function wellFormedText(text: string): string {
  if (nativeCheck?.call(text) === true) return text;
  return text.replace(LONE_SURROGATE, REPLACEMENT);
}

const isPlainObject = (value: object): value is Record<string, unknown> => {
  const prototype: unknown = Object.getPrototypeOf(value);
  return prototype === Object.prototype || prototype === null;
};

/**
 * The JSON value with every text in it (keys included) well-formed. Parts that need no change are
 * the same objects: a value without a lone surrogate comes back as it was given.
 */
export function wellFormedValue<T>(value: T): T {
  if (typeof value === "string") return wellFormedText(value) as T;
  if (typeof value !== "object" || value === null) return value;
  if (Array.isArray(value)) {
    const items = value.map((item: unknown) => wellFormedValue(item));
    return (items.some((item, i) => item !== value[i]) ? items : value) as T;
  }
  if (!isPlainObject(value)) return value;
  let changed = false;
  const entries = Object.entries(value).map(([key, item]): [string, unknown] => {
    const entry: [string, unknown] = [wellFormedText(key), wellFormedValue(item)];
    changed ||= entry[0] !== key || entry[1] !== item;
    return entry;
  });
  return (changed ? Object.fromEntries(entries) : value) as T;
}
