// Regular expressions anchored with "^" cost the page's engine a try at every position of the text
// when it cannot compile them; a sticky copy is tried at the start only.

/** A sticky regular expression that always matches from the start of the text it is given. */
class AtStart extends RegExp {
  override exec(text: string): RegExpExecArray | null {
    this.lastIndex = 0;
    return super.exec(text);
  }
}

/** The start-anchored rule as a sticky copy that matches at the start of the text only. */
export function atStart(rule: RegExp): RegExp {
  return new AtStart(rule.source, `${rule.flags.replace("y", "")}y`);
}
