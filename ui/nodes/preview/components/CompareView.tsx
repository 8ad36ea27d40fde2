// Two text nodes side by side at reading size, each editable in place.

import { useCallback, useRef, useState } from "react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { pageMediaRegisters, useCanvasStore, type CanvasNode, type MediaRef } from "@/canvas";
import { useStillMounted } from "@/widgets";
import { comparePair } from "../store/comparePair";
import type { TextEditSession } from "../../text/wiring/textCommit";
import { closeTextCompare, editComparedText, loadPaneText } from "../wiring/compareTexts";
import { useReadingPrefs } from "../wiring/readingPrefs";
import { ReadingBody } from "./ReadingBody";
import { useReadingControls } from "./useReadingControls";
import { useReadingView } from "./useReadingView";
import "./reading.css";

const firstNonBlank = (...values: unknown[]) => values.find((value): value is string => typeof value === "string" && value.trim() !== "");

function paneOf(node: CanvasNode, workflowId: string) {
  const script = (node.data.script as MediaRef | undefined) ?? null;
  return {
    id: node.id,
    title: firstNonBlank(node.data.label, node.data.title, node.data.name)?.trim() ?? node.id,
    content: typeof node.data.content === "string" ? node.data.content : "",
    script,
    path: script ? pageMediaRegisters.script.getPath(workflowId, script.md5) : null,
  };
}

export function CompareView({ nodes }: { nodes: readonly [CanvasNode, CanvasNode] }) {
  const workflowId = useCanvasStore((state) => state.workflowId);
  const { fontSize, align } = useReadingPrefs();
  const [editing, setEditing] = useState<{ id: string; text: string; session: TextEditSession } | null>(null);
  const [loading, setLoading] = useState<string | null>(null);
  const viewRef = useRef<HTMLDivElement>(null);
  const stillShown = useStillMounted();

  useReadingView(useCallback(() => (editing ? undefined : closeTextCompare()), [editing]));
  useReadingControls(viewRef, editing !== null);

  const panes = nodes.map((node) => paneOf(node, workflowId));

  const startEditing = async (pane: (typeof panes)[number]) => {
    if (editing || loading === pane.id) return;
    if (!pane.script) {
      setEditing({ id: pane.id, text: pane.content, session: editComparedText(pane.id, pane.content) });
      return;
    }
    setLoading(pane.id);
    const text = await loadPaneText(pane.id);
    setLoading(null);
    // A session holds the node's text until its editor closes: none opens for a compare closed meanwhile.
    if (text !== null && stillShown()) setEditing({ id: pane.id, text, session: editComparedText(pane.id, text) });
  };

  return createPortal(
    <div ref={viewRef} className="reading-view reading-view--compare" role="dialog" aria-label="文本对比" style={{ textAlign: align }}>
      <div className="reading-compare">
        {panes.map((pane) => (
          <section key={pane.id} className="reading-compare__pane">
            <header className="reading-compare__title" title={pane.title}>
              {pane.title}
            </header>
            <ReadingBody
              content={pane.content}
              script={pane.script}
              path={pane.path}
              fontSize={fontSize}
              editing={editing?.id === pane.id ? editing.text : null}
              loading={loading === pane.id}
              onDraft={editing?.id === pane.id ? editing.session.draft : undefined}
              onEdited={(text) => {
                setEditing(null);
                void editing?.session.close(text);
              }}
              onDoubleClick={() => void startEditing(pane)}
            />
          </section>
        ))}
      </div>
      <div className="reading-view__hint">{editing ? "Ctrl+Enter 保存 · Esc 保存并退出" : "· Esc 关闭"}</div>
    </div>,
    document.body,
  );
}

/** Drawn with the canvas: the compare view while a pair is chosen and both of its nodes exist. */
export function CompareHost() {
  const pair = useStore(comparePair, (state) => state.pair);
  const first = useCanvasStore((state) => (pair ? state.nodes.find((node) => node.id === pair[0]) : undefined));
  const second = useCanvasStore((state) => (pair ? state.nodes.find((node) => node.id === pair[1]) : undefined));
  // A deleted node hides the view; the pair stays, so undoing the deletion shows it again.
  return first && second ? <CompareView nodes={[first, second]} /> : null;
}
