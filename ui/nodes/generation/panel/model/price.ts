// The price a panel shows and the cost its power check weighs.

import { isFiniteNumber } from "@/kit";
import { unitPrice, type ModelRecord } from "@/backend";
import { COUNT_KEY, countNumber } from "./countParam";
import type { ParamMap } from "./currentValues";
import type { GenerationKind } from "./kinds";
import { NO_POWER_MESSAGE } from "./kinds";

/** Which kinds of upstream reference the node has (the video price depends on them). */
export interface ReferenceKinds {
  images: boolean;
  videos: boolean;
  audios: boolean;
}

export interface PriceInput {
  kind: GenerationKind;
  /** The backend model; a custom model (or none) has no price. */
  record: ModelRecord | undefined;
  values: Readonly<ParamMap>;
  /** Image: how many images one click makes; by default the count among the values. */
  count?: number;
  references?: ReferenceKinds;
  /** Seconds of the first upstream video, null while unknown. */
  upstreamDuration?: number | null;
}

export interface Price {
  /** "⚡" and the figure, or null when nothing is shown. */
  label: string | null;
  cost: number;
}

const NO_PRICE: Price = { label: null, cost: 0 };
const shown = (figure: number): Price => ({ label: `⚡${figure}`, cost: figure });
const anyWhen = (present: boolean | undefined) => (present ? ["*"] : []);

function videoPrice(record: ModelRecord, values: Readonly<ParamMap>, references: ReferenceKinds | undefined, seconds: number | null | undefined): Price {
  const unit = unitPrice(record, {
    ...values,
    images: anyWhen(references?.images),
    videos: anyWhen(references?.videos),
    audios: anyWhen(references?.audios),
  });
  if (record.billedByVideoDuration !== true) return shown(unit);
  // Billed by the source's length: until it is measured the unit price shows but nothing is weighed.
  if (!isFiniteNumber(seconds)) return { label: `⚡${unit}`, cost: 0 };
  return shown(unit * Math.ceil(seconds));
}

export function priceOf(input: PriceInput): Price {
  const { kind, record, values } = input;
  if (!record) return NO_PRICE;
  if (kind === "video") return videoPrice(record, values, input.references, input.upstreamDuration);
  if (kind === "image") return shown(unitPrice(record, values) * (input.count ?? countNumber(values[COUNT_KEY])));
  return shown(unitPrice(record, values));
}

/** Blocked only when the balance is known and below a positive cost. */
export function powerBlockReason(balance: number | null, cost: number): string | null {
  return balance !== null && cost > 0 && balance < cost ? NO_POWER_MESSAGE : null;
}
