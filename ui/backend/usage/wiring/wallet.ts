// The wallet endpoints: balance with today's consumption, and the consumption per day or hour.

import { isFiniteNumber, isRecord } from "@/kit";
import { apiRequest } from "../../wiring/request";

export interface Wallet {
  balance: number | null;
  todayConsume: number;
}

export interface DailyConsumption {
  date: string;
  net: number;
}

export interface HourlyConsumption {
  hour: number;
  net: number;
}

export async function fetchWallet(): Promise<Wallet> {
  const answer = await apiRequest("/api/wallet");
  const wallet = isRecord(answer) ? answer : {};
  return {
    balance: isFiniteNumber(wallet.balance) ? wallet.balance : null,
    todayConsume: isFiniteNumber(wallet.todayConsume) ? wallet.todayConsume : 0,
  };
}

function entriesOf<T>(answer: unknown, read: (entry: Record<string, unknown>) => T | null): T[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((entry) => {
    const read_ = isRecord(entry) ? read(entry) : null;
    return read_ === null ? [] : [read_];
  });
}

const netOf = (entry: Record<string, unknown>) => (isFiniteNumber(entry.net) ? entry.net : 0);

/** A sum held within the numbers a chart can draw. */
const boundedSum = (a: number, b: number) => Math.min(Number.MAX_VALUE, Math.max(-Number.MAX_VALUE, a + b));

/**
 * One entry a key (an hour, a date), where each key first came, with the nets of its entries summed:
 * an answer that tells one hour's consumption in parts draws it as one bar.
 */
function summedBy<T extends { net: number }>(entries: readonly T[], keyOf: (entry: T) => string | number): T[] {
  const merged = new Map<string | number, T>();
  for (const entry of entries) {
    const key = keyOf(entry);
    const known = merged.get(key);
    merged.set(key, known ? { ...known, net: boundedSum(known.net, entry.net) } : entry);
  }
  return [...merged.values()];
}

const HOURS_OF_A_DAY = 24;
const isHourOfDay = (hour: unknown): hour is number => Number.isInteger(hour) && (hour as number) >= 0 && (hour as number) < HOURS_OF_A_DAY;

/** The last `days` dates (oldest first), one entry a date: an answer of more would draw thousands of bars. */
export async function fetchDailyConsumption(days = 7): Promise<DailyConsumption[]> {
  const asked = Math.trunc(days);
  const answer = await apiRequest(`/api/wallet/consume/daily?days=${asked}`);
  const entries = entriesOf(answer, (entry) => (typeof entry.date === "string" ? { date: entry.date, net: netOf(entry) } : null));
  return asked > 0 ? summedBy(entries, (entry) => entry.date).slice(-asked) : [];
}

/** Today's hours in their order, one entry an hour. */
export async function fetchHourlyConsumption(): Promise<HourlyConsumption[]> {
  const answer = await apiRequest("/api/wallet/consume/hourly");
  const entries = entriesOf(answer, (entry) => (isHourOfDay(entry.hour) ? { hour: entry.hour, net: netOf(entry) } : null));
  return summedBy(entries, (entry) => entry.hour).sort((a, b) => a.hour - b.hour);
}
