/** The factor by which a quiet 8-core machine's time limit is multiplied on this one. */
export function timeScale(): number;
/** The limit of a test, a hook or a wait on this machine. */
export function testLimitMs(): number;
