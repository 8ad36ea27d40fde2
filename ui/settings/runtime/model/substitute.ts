// Filling "{{name}}" placeholders. Names without a text are collected, so that the run can name
// them all before anything is sent.

const PLACEHOLDER = /\{\{\s*([^{}]+?)\s*\}\}/g;

export class Substitution {
  private readonly missingNames = new Set<string>();

  constructor(private readonly texts: ReadonlyMap<string, string>) {}

  /** In order of first appearance, without repeats. */
  get missing(): string[] {
    return [...this.missingNames];
  }

  text(value: string): string {
    return value.replace(PLACEHOLDER, (_whole, raw: string) => {
      const name = raw.trim();
      const text = this.texts.get(name);
      if (text === undefined) this.missingNames.add(name);
      return text ?? "";
    });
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
}
