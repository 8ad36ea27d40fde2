// A long text's bytes made a slice at a time, the page given back between slices: encoded in one
// go, a text near the editing limit (2 million units, 6 MB of UTF-8) held the page for hundreds of
// milliseconds each time a draft of it was stored.

/** Units encoded between two looks at the clock. */
const SLICE_UNITS = 64 * 1024;
/** How long one task may go on encoding before it gives the page back. */
const TASK_BUDGET_MS = 8;

const isHighSurrogate = (unit: number) => unit >= 0xd800 && unit <= 0xdbff;

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Calls `visit` for consecutive slices of the text, never between the two units of one character;
 * a text longer than one slice is walked across tasks once a task has used its budget.
 */
async function inSlices(text: string, visit: (from: number, to: number) => void): Promise<void> {
  let taskStart = performance.now();
  for (let from = 0; from < text.length; ) {
    let to = Math.min(text.length, from + SLICE_UNITS);
    if (to < text.length && isHighSurrogate(text.charCodeAt(to - 1))) to++;
    visit(from, to);
    from = to;
    if (from < text.length && performance.now() - taskStart >= TASK_BUDGET_MS) {
      await nextTask();
      taskStart = performance.now();
    }
  }
}

/** The text as UTF-8. */
export async function utf8Bytes(text: string): Promise<Uint8Array> {
  const encoder = new TextEncoder();
  // A unit takes at most three bytes (a character of two units takes four).
  const bytes = new Uint8Array(text.length * 3);
  let written = 0;
  await inSlices(text, (from, to) => {
    written += encoder.encodeInto(text.slice(from, to), bytes.subarray(written)).written;
  });
  return bytes.subarray(0, written);
}

/** The text's units as UTF-16 of the byte order given. */
export async function utf16Bytes(text: string, littleEndian: boolean): Promise<Uint8Array> {
  const bytes = new Uint8Array(text.length * 2);
  const view = new DataView(bytes.buffer);
  await inSlices(text, (from, to) => {
    for (let i = from; i < to; i++) view.setUint16(2 * i, text.charCodeAt(i), littleEndian);
  });
  return bytes;
}
