// This page's view of the shared call record. Counts made here are added onto whatever the store
// holds at the moment of writing, so no window overwrites another's counts; until written they are
// kept aside and shown on top of the stored record.

import { CALL_STATS_KEY, getStoreValue, mergeIntoStoreValue, subscribeStoreKeys } from "@/persistence";
import { createListeners } from "../../model/listeners";
import { backendRuntime } from "../../wiring/runtime";
import {
  addCall,
  addCallStats,
  dailyCalls as dailyCallsOf,
  EMPTY_CALL_STATS,
  hourlyCalls as hourlyCallsOf,
  keepRecentDates,
  readCallStats,
  todayCalls as todayCallsOf,
  type CallStats,
  type DailyCount,
} from "../model/callStats";

const listeners = createListeners<[]>();
/** Counts not yet in the file, the ones of the write under way included. */
let unsaved: CallStats = EMPTY_CALL_STATS;
let writing = false;

const now = () => backendRuntime().clock.now();

export function getCallStats(): CallStats {
  return keepRecentDates(addCallStats(readCallStats(getStoreValue(CALL_STATS_KEY)), unsaved), now());
}

/** One write at a time; counts made meanwhile follow in the next. */
async function writeUnsaved(): Promise<void> {
  if (writing) return;
  writing = true;
  try {
    while (Object.keys(unsaved.days).length > 0) {
      const sent = unsaved;
      try {
        await mergeIntoStoreValue(CALL_STATS_KEY, (stored) => keepRecentDates(addCallStats(readCallStats(stored), sent), now()));
      } catch {
        // Kept for the next call's write; the store has reported the failure.
        return;
      }
      unsaved = subtractSent(unsaved, sent);
    }
  } finally {
    writing = false;
    listeners.notify();
  }
}

function subtractSent(all: CallStats, sent: CallStats): CallStats {
  const days: Record<string, number[]> = {};
  for (const [date, counts] of Object.entries(all.days)) {
    const left = counts.map((count, hour) => count - (sent.days[date]?.[hour] ?? 0));
    if (left.some((count) => count > 0)) days[date] = left;
  }
  return { days };
}

export function recordCall(time: number = now()): void {
  unsaved = addCall(unsaved, time);
  listeners.notify();
  void writeUnsaved();
}

let started = false;

/** Once per page: follows the other windows' counts. */
export function watchCallStats(): void {
  if (started) return;
  started = true;
  void subscribeStoreKeys([CALL_STATS_KEY], () => listeners.notify());
}

export function onCallStatsChange(listener: () => void): () => void {
  return listeners.add(listener);
}

export function hourlyCalls(date: string): number[] {
  return hourlyCallsOf(getCallStats(), date);
}

export function dailyCalls(days: number): DailyCount[] {
  return dailyCallsOf(getCallStats(), days, now());
}

export function todayCalls(): number {
  return todayCallsOf(getCallStats(), now());
}
