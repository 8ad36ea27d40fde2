import type { PriceInfo } from "../wiring/usePrice";

/** The price beside the generate button; nothing for a model without one. */
export function PriceTag({ price }: { price: PriceInfo }) {
  if (price.label === null) return null;
  return <span className={`gen-price${price.powerBlocked ? " gen-price--short" : ""}`}>{price.label}</span>;
}
