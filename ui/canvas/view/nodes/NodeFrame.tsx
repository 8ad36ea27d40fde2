// The frame every node kind is drawn in: its size, its selection outline, its two handles (none
// for groups; zoomed far out, only while they can be needed) and the body its kind registered (its
// far body when zoomed far out), or a plain one showing the label.

import { memo } from "react";
import { Handle, Position, type NodeProps } from "@xyflow/react";
import type { NodeData } from "../../model/types";
import { canvasStore } from "../../store/canvasStore";
import { magnetHandleRef } from "../magnet/pageMagnet";
import { frameSize } from "./frameGeometry";
import { InlineLabelEditor } from "./InlineLabelEditor";
import { registeredFarNodeBody, registeredNodeBody, type NodeBodyProps } from "./nodeBodies";
import { useFarDrawing } from "./useFarDrawing";
import { useHandlesDrawn } from "./useHandlesDrawn";

function PlainNodeBody({ id, data }: NodeBodyProps) {
  return (
    <div className="canvas-node__plain">
      <InlineLabelEditor
        label={typeof data.label === "string" ? data.label : ""}
        onCommit={(label) => canvasStore.getState().updateNodeData(id, { label })}
      />
    </div>
  );
}

/** The frame's kind and state, as canvasView.css draws them (far out, a frame without handles may be no positioned box). */
function frameClasses(type: string, selected: boolean, far: boolean, withHandles: boolean): string {
  let classes = `canvas-node canvas-node--${type}`;
  if (selected) classes += " is-selected";
  if (far) classes += " is-far";
  if (withHandles) classes += " has-handles";
  return classes;
}

function NodeFrameView({ id, type, data, selected, width, height }: NodeProps) {
  const nodeData = data as NodeData;
  const FarBody = registeredFarNodeBody(type);
  const { far, wake } = useFarDrawing(id, FarBody !== undefined, selected);
  const Body = (far && FarBody) || registeredNodeBody(type) || PlainNodeBody;
  const handles = useHandlesDrawn(id, type !== "group", far, selected);
  const handleRef = handles.magnetic ? magnetHandleRef : undefined;
  return (
    <div className={frameClasses(type, selected, far, handles.drawn)} style={frameSize(type, nodeData, width, height)} onPointerEnter={wake}>
      <Body id={id} type={type} data={nodeData} selected={selected} />
      {handles.drawn && (
        <>
          <Handle ref={handleRef} type="target" position={Position.Left} className="canvas-handle canvas-handle--input" />
          <Handle ref={handleRef} type="source" position={Position.Right} className="canvas-handle canvas-handle--output" />
        </>
      )}
    </div>
  );
}

/** A node redraws when what it shows changes, never when it only moves. */
function showsTheSame(before: NodeProps, after: NodeProps): boolean {
  return (
    before.id === after.id &&
    before.type === after.type &&
    before.data === after.data &&
    before.selected === after.selected &&
    before.width === after.width &&
    before.height === after.height &&
    before.isConnectable === after.isConnectable
  );
}

export const NodeFrame = memo(NodeFrameView, showsTheSame);

/** The component's node types: every kind drawn in the frame. */
export const canvasNodeTypes = {
  text: NodeFrame,
  image: NodeFrame,
  video: NodeFrame,
  audio: NodeFrame,
  group: NodeFrame,
};
