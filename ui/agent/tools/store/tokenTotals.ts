// The agent's token usage over the page's life, as the agent reports it.

import { createStore, type StoreApi } from "zustand/vanilla";

export interface TokenTotals {
  input: number;
  output: number;
}

export type TokenTotalsStore = StoreApi<TokenTotals>;

export function createTokenTotals(): TokenTotalsStore {
  return createStore<TokenTotals>()(() => ({ input: 0, output: 0 }));
}

/** The page's totals, shown by the agent panel. */
export const agentTokenTotals = createTokenTotals();

/** Adds each count that is a number above 0. */
export function addTokens(store: TokenTotalsStore, input: unknown, output: unknown): void {
  const counted = (value: unknown) => (typeof value === "number" && value > 0 ? value : 0);
  const { input: inputTotal, output: outputTotal } = store.getState();
  const next = { input: inputTotal + counted(input), output: outputTotal + counted(output) };
  if (next.input !== inputTotal || next.output !== outputTotal) store.setState(next, true);
}
