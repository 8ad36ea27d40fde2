// Mentions drawn as atomic tokens in the editor: the caret steps over them and deletion takes them
// whole; the text keeps their plain "@label" form.

import { RangeSetBuilder, StateEffect, StateField, type EditorState, type Extension } from "@codemirror/state";
import { Decoration, EditorView, WidgetType, type DecorationSet } from "@codemirror/view";
import { findTokens, tokenMatcher, type TokenMatcher, type TokenSpan } from "../model/mentions";
import type { ReferenceItem } from "../model/references";

class TokenWidget extends WidgetType {
  constructor(readonly span: TokenSpan) {
    super();
  }

  override eq(other: TokenWidget): boolean {
    const a = this.span;
    const b = other.span;
    return a.trigger === b.trigger && a.item.id === b.item.id && a.item.label === b.item.label && a.item.type === b.item.type;
  }

  toDOM(): HTMLElement {
    const element = document.createElement("span");
    element.className = `prompt-token prompt-token--${this.span.item.type}`;
    element.dataset.nodeId = this.span.item.id;
    element.dataset.token = `${this.span.trigger}${this.span.item.label}`;
    element.textContent = `${this.span.trigger}${this.span.item.label}`;
    return element;
  }

  override ignoreEvent(): boolean {
    return false;
  }
}

/** Replaces the token matcher (items or hash items changed). */
export const setTokenMatcher = StateEffect.define<TokenMatcher>();

interface TokenState {
  matcher: TokenMatcher;
  spans: TokenSpan[];
  decorations: DecorationSet;
}

function build(matcher: TokenMatcher, state: EditorState): TokenState {
  const spans = findTokens(state.doc.toString(), matcher);
  const builder = new RangeSetBuilder<Decoration>();
  for (const span of spans) builder.add(span.from, span.to, Decoration.replace({ widget: new TokenWidget(span) }));
  return { matcher, spans, decorations: builder.finish() };
}

const tokenState = StateField.define<TokenState>({
  create: (state) => build(tokenMatcher([]), state),
  update(value, transaction) {
    const replaced = transaction.effects.find((effect) => effect.is(setTokenMatcher));
    if (replaced) return build(replaced.value as TokenMatcher, transaction.state);
    return transaction.docChanged ? build(value.matcher, transaction.state) : value;
  },
  provide: (field) => [
    EditorView.decorations.from(field, (value) => value.decorations),
    EditorView.atomicRanges.of((view) => view.state.field(field).decorations),
  ],
});

export function tokenField(): Extension {
  return tokenState;
}

/** The item a token element stands for. */
export function itemOfTokenElement(state: EditorState, element: Element): ReferenceItem | null {
  const text = (element as HTMLElement).dataset.token;
  return text ? (state.field(tokenState).matcher.byText.get(text) ?? null) : null;
}
