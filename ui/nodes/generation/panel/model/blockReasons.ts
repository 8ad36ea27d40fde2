// The reason the generate button shows: the first that applies, in the node's own order.

export type BlockReason = string | null | undefined | false;

export function blockReasonsOf(reasons: readonly BlockReason[]): string[] {
  return reasons.filter((reason): reason is string => typeof reason === "string" && reason !== "");
}

export function firstBlockReason(reasons: readonly BlockReason[]): string | null {
  return blockReasonsOf(reasons)[0] ?? null;
}
