// Mentions in a prompt's text: where tokens lie, which trigger is being typed, and which items
// match what was typed after it.

import { TYPE_WORDS, type ReferenceItem } from "./references";

export type Trigger = "@" | "#";

export interface TokenSpan {
  from: number;
  to: number;
  trigger: Trigger;
  item: ReferenceItem;
}

export interface TokenMatcher {
  /** Null when there is nothing to match. */
  pattern: RegExp | null;
  /** Trigger followed by label, to the item. */
  byText: ReadonlyMap<string, ReferenceItem>;
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The labels longest first, so "@图片12" is one token and never "@图片1" and a "2". */
export function tokenMatcher(items: readonly ReferenceItem[], hashItems: readonly ReferenceItem[] = []): TokenMatcher {
  const byText = new Map<string, ReferenceItem>();
  for (const item of hashItems) if (item.label) byText.set(`#${item.label}`, item);
  for (const item of items) if (item.label) byText.set(`@${item.label}`, item);
  const texts = [...byText.keys()].sort((a, b) => b.length - a.length);
  return { byText, pattern: texts.length > 0 ? new RegExp(texts.map(escapeRegExp).join("|"), "g") : null };
}

export function findTokens(text: string, matcher: TokenMatcher): TokenSpan[] {
  if (!matcher.pattern) return [];
  const spans: TokenSpan[] = [];
  for (const match of text.matchAll(matcher.pattern)) {
    const from = match.index;
    spans.push({ from, to: from + match[0].length, trigger: match[0][0] as Trigger, item: matcher.byText.get(match[0])! });
  }
  return spans;
}

export interface TriggerQuery {
  trigger: Trigger;
  /** Offset of the trigger character. */
  start: number;
  query: string;
}

/**
 * The trigger being typed before the caret: the later of the last "@" and (when hash items are
 * offered) the last "#"; none once blank space or another trigger follows it.
 */
export function triggerBeforeCaret(textBefore: string, hash: boolean): TriggerQuery | null {
  const at = textBefore.lastIndexOf("@");
  const sharp = hash ? textBefore.lastIndexOf("#") : -1;
  const start = Math.max(at, sharp);
  if (start < 0) return null;
  const query = textBefore.slice(start + 1);
  if (/[\s@#]/.test(query)) return null;
  return { trigger: start === at ? "@" : "#", start, query };
}

const contains = (item: ReferenceItem, part: string) => item.label.toLowerCase().includes(part) || item.title.toLowerCase().includes(part);

/** Items whose label or title holds the query; a query led by a type word also finds that type by the rest. */
export function matchCandidates(items: readonly ReferenceItem[], rawQuery: string): ReferenceItem[] {
  const query = rawQuery.trim().toLowerCase();
  if (query === "") return [...items];
  return items.filter((item) => {
    if (contains(item, query)) return true;
    const word = TYPE_WORDS[item.type];
    return query.length > word.length && query.startsWith(word) && contains(item, query.slice(word.length));
  });
}
