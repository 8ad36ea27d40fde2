// How much of a success a task takes: a service may answer any number of result addresses, and
// each one tried costs up to three downloads.

/** The most results one task stores: the most an image node asks for at once. */
export const MAX_STORED_RESULTS = 4;

/** The addresses a task tries at most, in order: room for as many failing ones as it stores. */
export const MAX_TRIED_ADDRESSES = 2 * MAX_STORED_RESULTS;

/** How long storing one task's results may take in all. */
export const STORE_RESULTS_LIMIT_MS = 5 * 60_000;
