/** The factor by which a quiet 8-core machine's time limit is multiplied on this one. */
export function timeScale(): number;
