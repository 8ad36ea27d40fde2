// The text node: a title, its text drawn as Markdown (inline or from a stored file of any size),
// edited in place, and its menu.

import { useCallback, useEffect, useRef, useState, type CSSProperties, type MouseEvent } from "react";
import { useReactFlowStoreApi } from "@xyflow/react";
import { canvasStore, openMenu, useCanvasStore, useOpenMenu, type NodeBodyProps, type TextNodeData } from "@/canvas";
import { useStillMounted } from "@/widgets";
import { useNodeDetail } from "../../detail";
import { blockCaretStart, displayKey, LargeTextView, pageLargeTexts, useTextInUse, type ListPosition } from "../../largeText";
import { markdownBlocks, renderedBlockStart, sourceOffsetAt } from "../../markdown";
import { scriptRefOf } from "../model/scriptRef";
import { textKindInfo } from "../model/textKinds";
import { createStyleBurst } from "../store/styleBurst";
import { loadedTextOf, rememberLoadedText } from "../store/loadedTexts";
import { detailsChoicesOf } from "../store/detailsChoices";
import { listPositionOf, positionTextKey, rememberListPosition } from "../store/listPositions";
import { textBeingSaved } from "../store/scriptSaves";
import { openTextEditSession, scriptOf, type TextEditSession } from "../wiring/textCommit";
import { copyText, downloadText, readWholeText, refuseOverLimit, scriptPath } from "../wiring/textFiles";
import { FullscreenPreview } from "../../preview/components/FullscreenPreview";
import { InlineMarkdownBody, PlaceholderLines } from "./InlineMarkdownBody";
import { TextEditorArea } from "./TextEditorArea";
import { DEFAULT_FONT_SIZE, TextNodeMenu } from "./TextNodeMenu";
import { TitleEditor } from "./TitleEditor";
import { useNodeResize } from "./useNodeResize";
import "./textNode.css";

/** Horizontal padding of the body, which text does not use. */
const BODY_PADDING_PX = 32;


interface Editing {
  text: string;
  caret: number | null;
  session: TextEditSession;
}

export function TextNodeBody({ id, data: rawData, selected }: NodeBodyProps) {
  const data = rawData as TextNodeData;
  const workflowId = useCanvasStore((state) => state.workflowId) || null;
  const detail = useNodeDetail(id);
  const stores = useReactFlowStoreApi();
  const zoom = useCallback(() => stores.viewportStore.getState().transform[2], [stores]);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [preview, setPreview] = useState<{ reading: boolean } | null>(null);
  const menuId = `text-node:${id}`;
  const menu = useOpenMenu(menuId);
  const burst = useRef(createStyleBurst(canvasStore, id));
  useEffect(() => () => burst.current.finish(), []);
  const stillDrawn = useStillMounted();
  const resize = useNodeResize(id, zoom);
  const contentRef = useRef<HTMLDivElement>(null);
  useEffect(() => {
    // With Alt held the wheel scrolls the text; otherwise it moves the canvas. A native listener,
    // since the canvas hears the wheel on the way up before React does.
    const content = contentRef.current;
    if (!content) return;
    const keepWheelWithAlt = (event: WheelEvent) => {
      if (event.altKey) event.stopPropagation();
    };
    content.addEventListener("wheel", keepWheelWithAlt);
    return () => content.removeEventListener("wheel", keepWheelWithAlt);
  }, []);

  const width = Number(data.width) || 437;
  const fontSize = Number(data.fontSize) || DEFAULT_FONT_SIZE;
  const contentWidth = width - BODY_PADDING_PX;
  const script = scriptRefOf(data.script);
  const content = typeof data.content === "string" ? data.content : "";
  const path = script && workflowId ? scriptPath(workflowId, script.md5) : null;
  const kind = textKindInfo(data.kind);
  // The stored text's state is in use while the node is drawn, whatever its detail: its block
  // index loads while the node waits for its detail, and the list asks for its text once drawn.
  useTextInUse(script?.md5 ?? "", path, { contentWidth: Math.round(contentWidth), fontSize });
  const positionKey = positionTextKey(script, content);
  const rememberPosition = (position: ListPosition) => rememberListPosition(id, positionKey, position);
  const textStyle: CSSProperties = { fontSize, color: data.textColor, background: data.backgroundColor };

  const caretAt = (event: MouseEvent): number | null => {
    const element = (event.target as Element).closest<HTMLElement>("[data-block]");
    if (!element) return null;
    const block = Number(element.dataset.block);
    if (!script) return sourceOffsetAt(element, block, content, { x: event.clientX, y: event.clientY }) ?? markdownBlocks(content).srcOffsets?.[block] ?? null;
    const key = displayKey(script.md5, { contentWidth, fontSize });
    const start = pageLargeTexts.cuStartAt(key, block);
    if (start === null) {
      const index = pageLargeTexts.loadedIndex(script.md5);
      return index ? blockCaretStart(index, block) : null;
    }
    // A block of the index may hold many paragraphs (all of a text whose lines end in carriage
    // returns alone): editing starts at the one clicked.
    const text = pageLargeTexts.textAt(key, block);
    const within = text ? renderedBlockStart(element, event.target as Node, text) : null;
    return start + (within ?? 0);
  };

  /** The whole text under the editing limit, for the preview's editor. */
  const loadForEditing = async (): Promise<string | null> => {
    if (!script || !workflowId || refuseOverLimit(workflowId, script)) return null;
    const known = textBeingSaved(id) ?? loadedTextOf(id, script.md5);
    if (known !== null) return known;
    const text = await readWholeText(workflowId, script);
    if (text !== null) rememberLoadedText(id, script.md5, text);
    return text;
  };

  const startEditing = async (event: MouseEvent) => {
    if (event.altKey || editing) return;
    const caret = caretAt(event);
    const text = script ? await loadForEditing() : content;
    // An editing session holds the node's text until its editor closes: none opens for a node no
    // longer drawn, or for a text the node no longer names (the agent stored another meanwhile).
    if (text === null || !stillDrawn() || scriptOf(id)?.md5 !== script?.md5) return;
    setEditing({ text, caret, session: openTextEditSession(workflowId, id, text) });
  };

  const onClick = (event: MouseEvent) => {
    if (!event.altKey || editing) return;
    event.stopPropagation();
    setPreview({ reading: event.ctrlKey || event.metaKey });
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    openMenu({ id: menuId, x: event.clientX, y: event.clientY });
  };

  let body;
  if (editing) {
    body = (
      <TextEditorArea
        initial={editing.text}
        caret={editing.caret}
        style={textStyle}
        onDraft={editing.session.draft}
        onClose={(text) => {
          setEditing(null);
          void editing.session.close(text);
        }}
      />
    );
  } else if (script) {
    body = detail ? (
      <LargeTextView
        md5={script.md5}
        path={path}
        fontSize={fontSize}
        contentWidth={contentWidth}
        measure={(element) => element.getBoundingClientRect().height / (zoom() || 1)}
        className="text-node__scroll markdown-body"
        initialPosition={listPositionOf(id, positionKey)}
        onPositionChange={rememberPosition}
        detailsChoices={detailsChoicesOf(id, data)}
      />
    ) : (
      <PlaceholderLines />
    );
  } else if (content !== "") {
    body = detail ? (
      <InlineMarkdownBody
        content={content}
        contentWidth={contentWidth}
        fontSize={fontSize}
        zoom={zoom}
        initialPosition={listPositionOf(id, positionKey)}
        onPositionChange={rememberPosition}
        detailsChoices={detailsChoicesOf(id, data)}
      />
    ) : (
      <PlaceholderLines />
    );
  } else {
    body = <div className="text-node__empty">（点击输入内容）</div>;
  }

  return (
    <div className={`text-node${editing ? " is-editing" : ""}`} onContextMenu={onContextMenu} onClick={onClick}>
      <header className="text-node__header">
        <span className={`text-node__icon text-node__icon--${kind.icon}`} aria-hidden="true" />
        <TitleEditor nodeId={id} label={typeof data.label === "string" ? data.label : ""} placeholder="未命名文本" onCommit={(label) => canvasStore.getState().updateNodeData(id, { label })} />
      </header>
      <div ref={contentRef} className={`text-node__content${editing ? " nodrag nowheel" : ""}`} style={textStyle} onDoubleClick={(event) => void startEditing(event)}>
        {body}
      </div>
      {!data.locked && <div className={`text-node__resize nodrag${selected ? " is-shown" : ""}`} onPointerDown={resize} />}
      {preview && (
        <FullscreenPreview
          content={script ? "" : content}
          script={script}
          path={path}
          load={loadForEditing}
          edit={(opened) => openTextEditSession(workflowId, id, opened)}
          onClose={() => setPreview(null)}
          startInReadingMode={preview.reading}
        />
      )}
      {menu && (
        <TextNodeMenu
          menuId={menuId}
          nodeId={id}
          x={menu.x}
          y={menu.y}
          fontSize={fontSize}
          textColor={data.textColor}
          backgroundColor={data.backgroundColor}
          onCopy={() => workflowId && void copyText(workflowId, script ? null : content, script)}
          onDownload={() => workflowId && void downloadText(workflowId, data.label, script ? null : content, script)}
          onStyle={(patch) => burst.current.apply(patch)}
        />
      )}
    </div>
  );
}
