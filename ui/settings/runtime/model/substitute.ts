// Filling "{{name}}" placeholders. Names without a text are collected, so that the run can name
// them all before anything is sent. The texts filled in are counted as they are made: a few
// placeholders of a long variable would otherwise turn a small request into one of gigabytes.

import { CustomModelError } from "@/backend";
import { RuntimeMessage } from "./messages";

const PLACEHOLDER = /\{\{\s*([^{}]+?)\s*\}\}/g;

export class Substitution {
  private readonly missingNames = new Set<string>();
  /** Code units of the texts filled so far. */
  private filledChars = 0;

  /** Past `maxChars` of filled texts, filling stops with the request-too-large error. */
  constructor(
    private readonly texts: ReadonlyMap<string, string>,
    private readonly maxChars: number,
  ) {}

  /** In order of first appearance, without repeats. */
  get missing(): string[] {
    return [...this.missingNames];
  }

  text(value: string): string {
    let length = value.length;
    this.ensureWithin(length);
    const filled = value.replace(PLACEHOLDER, (whole: string, raw: string) => {
      const name = raw.trim();
      const text = this.texts.get(name);
      if (text === undefined) this.missingNames.add(name);
      length += (text?.length ?? 0) - whole.length;
      this.ensureWithin(length);
      return text ?? "";
    });
    this.filledChars += filled.length;
    return filled;
  }

  /** Texts substituted, lists item by item, objects value by value; other values stay. */
  deep(value: unknown): unknown {
    if (typeof value === "string") return this.text(value);
    if (Array.isArray(value)) return value.map((item) => this.deep(item));
    if (typeof value === "object" && value !== null) {
      return Object.fromEntries(Object.entries(value).map(([key, item]) => [key, this.deep(item)]));
    }
    return value;
  }

  private ensureWithin(textChars: number): void {
    if (this.filledChars + textChars > this.maxChars) throw new CustomModelError(RuntimeMessage.REQUEST_TOO_LARGE);
  }
}
