// The price a panel shows and whether the user's power covers it.

import { useMemo, useSyncExternalStore } from "react";
import { getBalance, onBalanceChange } from "@/backend";
import type { ParamMap } from "../model/currentValues";
import type { GenerationKind } from "../model/kinds";
import { powerBlockReason, priceOf, type ReferenceKinds } from "../model/price";
import type { ModelChoice } from "./useModelChoice";
import { useUpstreamVideoDuration } from "./videoDuration";

export interface PriceRequest {
  kind: GenerationKind;
  choice: ModelChoice;
  values: Readonly<ParamMap>;
  /** Image: how many images one click makes; by default the count among the values. */
  count?: number;
  /** Video: which kinds of upstream reference are present. */
  references?: ReferenceKinds;
  /** Video: the address of the first upstream video, measured for models billed by its length. */
  firstVideoUrl?: string | null;
}

export interface PriceInfo {
  label: string | null;
  cost: number;
  powerBlocked: boolean;
}

const onBalance = (listener: () => void) => onBalanceChange(() => listener());

export function usePrice({ kind, choice, values, count, references, firstVideoUrl }: PriceRequest): PriceInfo {
  const balance = useSyncExternalStore(onBalance, getBalance);
  const measuresDuration = kind === "video" && choice.backendRecord?.billedByVideoDuration === true;
  const upstreamDuration = useUpstreamVideoDuration(measuresDuration ? firstVideoUrl : null);
  const { images = false, videos = false, audios = false } = references ?? {};
  const price = useMemo(
    () => priceOf({ kind, record: choice.backendRecord, values, count, references: { images, videos, audios }, upstreamDuration }),
    [kind, choice.backendRecord, values, count, images, videos, audios, upstreamDuration],
  );
  return { ...price, powerBlocked: powerBlockReason(balance, price.cost) !== null };
}
