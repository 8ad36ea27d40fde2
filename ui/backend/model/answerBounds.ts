// How much of an answer the page takes from the backend. What a peer sends past the bound is never
// read: an answer of megabytes, or one that never ends, costs the page no more than its bound.

const KB = 1024;
const MB = 1024 * KB;

/** A token, a profile, a wallet, a task's status: a few kilobytes; a megabyte leaves room for any. */
export const ANSWER_MAX_BYTES = MB;

/** The model catalogue carries each model's logo inline: room for some hundreds of models. */
export const LIST_ANSWER_MAX_BYTES = 8 * MB;

/** An error answer is told by its message and its start; what follows is not read. */
export const ERROR_ANSWER_MAX_BYTES = 64 * KB;

/** A push message is a task's status with the wallet: no more than an ordinary answer. */
export const PUSH_FRAME_MAX_CHARS = ANSWER_MAX_BYTES;

/** "512 KB", "8 MB": a bound as the user reads it. */
export function boundText(bytes: number): string {
  return bytes >= MB ? `${Math.ceil(bytes / MB)} MB` : `${Math.ceil(bytes / KB)} KB`;
}
