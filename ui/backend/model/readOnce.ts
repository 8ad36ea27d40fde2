// What a catalogue text reads as, kept for the texts read last: a model's schema and price rules
// are asked for on every drawing of its panel and every price, and a long one must not be parsed
// again each time.

const KEPT_TEXTS = 32;

/** `read`, answering the value it gave before for a text it read lately. The value is shared: never change it. */
export function readOnce<T>(read: (text: string) => T): (text: string) => T {
  const kept = new Map<string, T>();
  return (text) => {
    const value = kept.has(text) ? (kept.get(text) as T) : read(text);
    // The latest read goes to the end, so the one read longest ago is dropped first.
    kept.delete(text);
    kept.set(text, value);
    if (kept.size > KEPT_TEXTS) kept.delete(kept.keys().next().value as string);
    return value;
  };
}
