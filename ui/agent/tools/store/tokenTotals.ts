// The agent's token usage over the page's life, as the agent reports it.

import { createStore } from "zustand/vanilla";

export interface TokenTotals {
  input: number;
  output: number;
}

export const agentTokenTotals = createStore<TokenTotals>()(() => ({ input: 0, output: 0 }));

/** Adds each count that is a number above 0. */
export function addTokens(store: typeof agentTokenTotals, input: unknown, output: unknown): void {
  const counted = (value: unknown) => (typeof value === "number" && value > 0 ? value : 0);
  const { input: inputTotal, output: outputTotal } = store.getState();
  const next = { input: inputTotal + counted(input), output: outputTotal + counted(output) };
  if (next.input !== inputTotal || next.output !== outputTotal) store.setState(next, true);
}
