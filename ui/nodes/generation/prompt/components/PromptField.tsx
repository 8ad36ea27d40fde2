// The rich prompt field: plain text in which "@" (and, where offered, "#") mentions of nodes show as
// atomic tokens, with a popup of candidates while a mention is typed.

import { useEffect, useLayoutEffect, useMemo, useRef, useState, type Ref } from "react";
import { Annotation, Compartment, EditorState, Prec, type Extension } from "@codemirror/state";
import { EditorView, placeholder as placeholderText } from "@codemirror/view";
import { defaultKeymap, history, historyKeymap } from "@codemirror/commands";
import { keymap } from "@codemirror/view";
import type { PopupArea } from "@/widgets";
import { moveActive, popupAfterInput, type MentionPopup } from "../model/mentionPopup";
import { tokenMatcher } from "../model/mentions";
import type { ReferenceItem } from "../model/references";
import { MentionList } from "./MentionList";
import { itemOfTokenElement, setTokenMatcher, tokenField } from "./tokenDecorations";
import "./promptField.css";

export interface PromptFieldProps {
  value: string;
  onChange: (value: string) => void;
  /** What "@" offers. */
  items: readonly ReferenceItem[];
  /** What "#" offers, asked once per "#" typed; without it "#" is plain text. */
  hashItems?: () => readonly ReferenceItem[];
  onBlur?: () => void;
  onAltClick?: () => void;
  onTokenHover?: (item: ReferenceItem, rect: DOMRect) => void;
  onTokenLeave?: () => void;
  onTokenClick?: (item: ReferenceItem) => void;
  disabled?: boolean;
  /** "submit": Enter without Shift runs `onSubmit`; "newline" (default): Enter breaks the line. */
  enterMode?: "newline" | "submit";
  onSubmit?: () => void;
  popupDirection?: "down" | "up";
  /** Where the mention list must show whole (the window unless given). */
  popupArea?: PopupArea;
  /** Draws the mention list over the canvas's nodes and selection toolbar (a node's prompt). */
  popupOverNodes?: boolean;
  placeholder?: string;
  /** The editable element (focusable). */
  elementRef?: Ref<HTMLElement>;
  className?: string;
}

/** Marks the host's own value being put into the field, which is not emitted back. */
const fromHost = Annotation.define<boolean>();

const itemsKey = (items: readonly ReferenceItem[]) => items.map((item) => `${item.id}\u0000${item.label}\u0000${item.title}\u0000${item.type}`).join("\u0001");

function assignRef<T>(ref: Ref<T> | undefined, value: T | null): void {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T | null }).current = value;
}

function tokenElementOf(target: EventTarget | null): HTMLElement | null {
  return target instanceof Element ? (target.closest("[data-token]") as HTMLElement | null) : null;
}

export function PromptField(props: PromptFieldProps) {
  const { value, items, disabled = false, placeholder = "", popupDirection = "down", popupArea, popupOverNodes, elementRef, className } = props;
  const hostRef = useRef<HTMLDivElement>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const propsRef = useRef(props);
  propsRef.current = props;
  const lastEmitted = useRef(value);
  const [popup, setPopupState] = useState<MentionPopup | null>(null);
  const popupRef = useRef<MentionPopup | null>(null);
  const setPopup = (next: MentionPopup | null) => {
    popupRef.current = next;
    setPopupState(next);
  };
  /** The "#" items of the current "#" episode; null while the text holds no "#". */
  const hashCache = useRef<readonly ReferenceItem[] | null>(null);
  const key = itemsKey(items);
  const stableItems = useMemo(() => items, [key]); // eslint-disable-line react-hooks/exhaustive-deps
  const itemsRef = useRef(stableItems);
  itemsRef.current = stableItems;
  const compartments = useMemo(() => ({ editable: new Compartment(), placeholder: new Compartment() }), []);

  const evaluatePopup = (view: EditorView) => {
    const head = view.state.selection.main;
    if (!head.empty) return setPopup(null);
    const hash = propsRef.current.hashItems ? (hashCache.current ?? []) : null;
    setPopup(popupAfterInput(view.state.doc.sliceString(0, head.head), { items: itemsRef.current, hashItems: hash }, popupRef.current));
  };

  const pick = (index: number) => {
    const view = viewRef.current;
    const open = popupRef.current;
    const item = open?.candidates[index];
    if (!view || !open || !item) return;
    const insert = `${open.trigger}${item.label} `;
    setPopup(null);
    view.dispatch({
      changes: { from: open.start, to: view.state.selection.main.head, insert },
      selection: { anchor: open.start + insert.length },
      userEvent: "input.complete",
      scrollIntoView: true,
    });
    view.focus();
  };
  const pickRef = useRef(pick);
  pickRef.current = pick;

  const onKeyDown = (event: KeyboardEvent, view: EditorView): boolean => {
    if (event.isComposing) return false;
    const open = popupRef.current;
    const listed = open !== null && open.candidates.length > 0;
    let handled = true;
    if (listed && (event.key === "ArrowDown" || event.key === "ArrowUp")) setPopup(moveActive(open, event.key === "ArrowDown" ? 1 : -1));
    else if (listed && (event.key === "Enter" || event.key === "Tab")) pickRef.current(open.active);
    else if (listed && event.key === "Escape") setPopup(null);
    else if (event.key === "Enter" && propsRef.current.enterMode === "submit" && !event.shiftKey) propsRef.current.onSubmit?.();
    else if (event.key === "Enter") view.dispatch(view.state.replaceSelection("\n"), { scrollIntoView: true, userEvent: "input" });
    else handled = false;
    if (handled) {
      event.preventDefault();
      event.stopPropagation();
    }
    return handled;
  };
  const onKeyDownRef = useRef(onKeyDown);
  onKeyDownRef.current = onKeyDown;

  useLayoutEffect(() => {
    const hashEpisode = EditorState.transactionExtender.of((transaction) => {
      if (!transaction.docChanged || !propsRef.current.hashItems) return null;
      const holdsHash = transaction.newDoc.toString().includes("#");
      if (holdsHash === (hashCache.current !== null)) return null;
      hashCache.current = holdsHash ? [...propsRef.current.hashItems()] : null;
      return { effects: setTokenMatcher.of(tokenMatcher(itemsRef.current, hashCache.current ?? [])) };
    });
    const listeners: Extension = [
      EditorView.updateListener.of((update) => {
        if (update.docChanged && !update.transactions.some((transaction) => transaction.annotation(fromHost))) {
          const text = update.state.doc.toString();
          lastEmitted.current = text;
          propsRef.current.onChange(text);
        }
        const byUser = update.transactions.some((transaction) => ["input", "delete", "select", "undo", "redo"].some((event) => transaction.isUserEvent(event)));
        if (byUser && !update.view.composing) evaluatePopup(update.view);
      }),
      // Before the editor's own keys, which would break the line on Enter.
      Prec.highest(EditorView.domEventHandlers({ keydown: (event, view) => onKeyDownRef.current(event, view) })),
      EditorView.domEventHandlers({
        compositionend: (_event, view) => {
          // The editor settles the composed text after this event.
          setTimeout(() => viewRef.current === view && evaluatePopup(view));
        },
        blur: () => {
          setPopup(null);
          propsRef.current.onBlur?.();
        },
        click: (event, view) => {
          const token = tokenElementOf(event.target);
          const item = token && itemOfTokenElement(view.state, token);
          if (item) propsRef.current.onTokenClick?.(item);
          const { onAltClick } = propsRef.current;
          if (event.altKey && onAltClick) {
            // The field's Alt+click is its own, not the node's around it.
            event.stopPropagation();
            onAltClick();
          }
        },
        mouseover: (event, view) => {
          const token = tokenElementOf(event.target);
          const item = token && itemOfTokenElement(view.state, token);
          if (token && item) propsRef.current.onTokenHover?.(item, token.getBoundingClientRect());
        },
        mouseout: (event) => {
          const token = tokenElementOf(event.target);
          if (token && !(event.relatedTarget instanceof Node && token.contains(event.relatedTarget))) propsRef.current.onTokenLeave?.();
        },
      }),
    ];
    const view = new EditorView({
      parent: hostRef.current!,
      state: EditorState.create({
        doc: lastEmitted.current,
        extensions: [
          history(),
          keymap.of([...defaultKeymap, ...historyKeymap]),
          EditorView.lineWrapping,
          tokenField(),
          hashEpisode,
          listeners,
          compartments.editable.of(editableExtension(disabled)),
          compartments.placeholder.of(placeholderText(placeholder)),
        ],
      }),
    });
    const { hashItems } = propsRef.current;
    if (hashItems && lastEmitted.current.includes("#")) hashCache.current = [...hashItems()];
    view.dispatch({ effects: setTokenMatcher.of(tokenMatcher(itemsRef.current, hashCache.current ?? [])) });
    viewRef.current = view;
    assignRef(elementRef, view.contentDOM);
    return () => {
      assignRef(elementRef, null);
      viewRef.current = null;
      view.destroy();
    };
    // The editor is made once; later props reach it through refs and the effects below.
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const view = viewRef.current;
    if (!view || value === lastEmitted.current) return;
    lastEmitted.current = value;
    if (value === view.state.doc.toString()) return;
    const caret = Math.min(view.state.selection.main.head, value.length);
    view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: value }, selection: { anchor: caret }, annotations: fromHost.of(true) });
  }, [value]);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: setTokenMatcher.of(tokenMatcher(stableItems, hashCache.current ?? [])) });
  }, [stableItems]);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: compartments.editable.reconfigure(editableExtension(disabled)) });
  }, [compartments, disabled]);

  useEffect(() => {
    viewRef.current?.dispatch({ effects: compartments.placeholder.reconfigure(placeholderText(placeholder)) });
  }, [compartments, placeholder]);

  return (
    <div ref={rootRef} className={`prompt-field${disabled ? " is-disabled" : ""}${className ? ` ${className}` : ""}`}>
      <div ref={hostRef} className="prompt-field__editor nowheel" />
      {popup && (
        <MentionList
          popup={popup}
          direction={popupDirection}
          area={popupArea}
          overNodesFrom={popupOverNodes ? rootRef : undefined}
          onPick={(index) => pickRef.current(index)}
        />
      )}
    </div>
  );
}

function editableExtension(disabled: boolean): Extension {
  return [EditorView.editable.of(!disabled), EditorState.readOnly.of(disabled)];
}
