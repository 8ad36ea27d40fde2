// The canvas component, configured for this application: the store's nodes and edges, the grid,
// panning and zooming, selection, connections and deletion.

import { useCallback, useEffect, useMemo, useRef, type MouseEvent as ReactMouseEvent, type ReactNode } from "react";
import {
  Background,
  BackgroundVariant,
  ReactFlow,
  SelectionMode,
  type Edge,
  type EdgeChangeset,
  type Node,
  type NodeChangeset,
  type ReactFlowStoreApi,
  useOptionsStore,
  useReactFlowStoreApi,
  useViewportStore,
} from "@xyflow/react";
import { useStore } from "zustand";
import { useCanvasStore } from "../components/useCanvasStore";
import { canvasStore } from "../store/canvasStore";
import { compoundEdit } from "../store/compoundEdit";
import { endLiveDrag, liveDrag, moveLive, withLivePositions } from "../store/liveDrag";
import { endsDrag, liveMovesOf, moveInComponent } from "./dragMotion";
import { connectAtHandle, finishConnection } from "./connecting";
import { CANVAS_MENU } from "./menus/CanvasContextMenu";
import { openMenu } from "./menus/menuFamily";
import { canvasEdgeTypes } from "./edges/CurveEdge";
import { storeEdgeChanges, storeNodeChanges } from "./flowChanges";
import { edgeLookOf, sameListOr, toFlowEdge, toFlowNodes, type EdgeLook } from "./flowElements";
import { FarBandContext } from "./farBand";
import { attachFarLayer } from "./farLayer";
import { GRID_STEP } from "../model/placement";
import { INITIAL_VIEWPORT, MAX_ZOOM, MIN_ZOOM } from "./model/viewport";
import { GRID_DOT_GAP, GRID_DOT_SIZE, gridDotsShow, zoomBand } from "./model/zoomBands";
import { canvasNodeTypes } from "./nodes/NodeFrame";
import { pageMagnetField } from "./magnet/pageMagnet";
import { useNodeDragEdit } from "./useNodeDragEdit";
import { useSelectionBox } from "./useSelectionBox";
import { canvasViewSettings } from "./wiring/viewSettings";

const NOTHING: never[] = [];
const SNAP_GRID: [number, number] = [GRID_STEP, GRID_STEP];
const CONNECTION_RADIUS = 50;
const CLICK_TOLERANCE_PX = 4;
const DEFAULT_EDGE_OPTIONS = { type: "animated" };
const PRO_OPTIONS = { hideAttribution: true };
const CTRL_OR_COMMAND = ["Control", "Meta"];

export interface FlowCanvasProps {
  loaded: boolean;
  panMode: boolean;
  ctrlHeld: boolean;
  /** Edge highlights are drawn (not at far zoom). */
  highlights: boolean;
  children?: ReactNode;
}

function deleteElements({ nodes, edges }: { nodes: Node[]; edges: Edge[] }): Promise<boolean> {
  // One undo step for the nodes and every edge that goes with them; the store keeps locked nodes.
  compoundEdit(canvasStore, () => {
    const state = canvasStore.getState();
    state.removeEdges(edges.map((edge) => edge.id));
    state.removeNodes(nodes.map((node) => node.id));
  });
  return Promise.resolve(false);
}

function onPaneContextMenu(event: MouseEvent | ReactMouseEvent): void {
  event.preventDefault();
  openMenu({ id: CANVAS_MENU, x: event.clientX, y: event.clientY });
}

function onEdgeClick(event: ReactMouseEvent, edge: Edge): void {
  if (event.ctrlKey || event.metaKey) canvasStore.getState().removeEdges([edge.id]);
}

/** Hands the canvas component's stores to the canvas that configures it (it sits outside them). */
function ComponentStores({ into }: { into: { current: ReactFlowStoreApi | null } }) {
  const stores = useReactFlowStoreApi();
  useEffect(() => {
    into.current = stores;
    return () => {
      into.current = null;
    };
  }, [into, stores]);
  return null;
}

/**
 * Makes the viewport a translate-only layer far out. A passive effect, so it subscribes after the
 * component's own viewport writer (a layout effect) and rewrites what that one wrote.
 */
function FarViewportLayer() {
  const { viewportStore } = useReactFlowStoreApi();
  const root = useOptionsStore((options) => options.domNode);
  useEffect(() => {
    const viewport = root?.querySelector<HTMLElement>(".react-flow__viewport");
    return viewport ? attachFarLayer(viewportStore, viewport, liveDrag) : undefined;
  }, [viewportStore, root]);
  return null;
}

/** The dotted grid, left out while its dots are too small to change what the pane shows. */
function GridDots() {
  const shown = useViewportStore((viewport) => gridDotsShow(viewport.transform[2]));
  return shown ? <Background variant={BackgroundVariant.Dots} gap={GRID_DOT_GAP} size={GRID_DOT_SIZE} color="#6666665F" /> : null;
}

/** Marks the component while zoomed far out, for the node styles of that band (canvasView.css). */
const FAR_BAND_CLASS = "is-far-band";

export function FlowCanvas({ loaded, panMode, ctrlHeld, highlights, children }: FlowCanvasProps) {
  const farBand = useViewportStore((viewport) => zoomBand(viewport.transform[2]) === "far");
  const nodes = useCanvasStore((state) => state.nodes);
  const edges = useCanvasStore((state) => state.edges);
  const hideEdges = useStore(canvasViewSettings, (settings) => settings.hideEdges);
  const snapEnabled = useStore(canvasViewSettings, (settings) => settings.snapEnabled);

  // A change of the document during a drag keeps the dragged nodes where the drag has them.
  const flowNodes = useMemo(() => (loaded ? toFlowNodes(withLivePositions(nodes, liveDrag.getState().positions)) : NOTHING), [loaded, nodes]);
  const lastLook = useRef<EdgeLook>(undefined);
  const look = useMemo(() => (lastLook.current = edgeLookOf(nodes, hideEdges, highlights, lastLook.current)), [nodes, hideEdges, highlights]);
  const lastEdges = useRef<readonly Edge[]>(undefined);
  const flowEdges = useMemo(() => {
    lastEdges.current = sameListOr(lastEdges.current, loaded ? edges.map((edge) => toFlowEdge(edge, look)) : NOTHING);
    return lastEdges.current as Edge[];
  }, [loaded, edges, look]);

  const box = useSelectionBox(ctrlHeld);
  const stores = useRef<ReactFlowStoreApi | null>(null);
  const onNodesChange = useCallback(
    (changes: NodeChangeset) => {
      const forStore = box.nodeChanges(storeNodeChanges(changes));
      // The moves of a drag stay in the component; the document takes them when the drag ends.
      const moves = stores.current && liveMovesOf(forStore, stores.current);
      if (moves) {
        moveInComponent(stores.current!, moves);
        moveLive(moves);
        return;
      }
      if (endsDrag(forStore)) endLiveDrag();
      canvasStore.getState().applyNodeChanges(forStore);
      if (forStore.some((change) => change.type === "dimensions")) pageMagnetField.invalidate();
    },
    [box],
  );
  const onEdgesChange = useCallback(
    (changes: EdgeChangeset) => canvasStore.getState().applyEdgeChanges(box.edgeChanges(storeEdgeChanges(changes))),
    [box],
  );
  const drag = useNodeDragEdit(() => pageMagnetField.invalidate());

  return (
    <FarBandContext.Provider value={farBand}>
      <ReactFlow
        className={farBand ? FAR_BAND_CLASS : undefined}
        nodes={flowNodes}
        edges={flowEdges}
        nodeTypes={canvasNodeTypes}
        edgeTypes={canvasEdgeTypes}
        defaultEdgeOptions={DEFAULT_EDGE_OPTIONS}
        onNodesChange={onNodesChange}
        onEdgesChange={onEdgesChange}
        onBeforeDelete={deleteElements}
        onConnect={connectAtHandle}
        onConnectEnd={finishConnection}
        onPaneContextMenu={onPaneContextMenu}
        onEdgeClick={onEdgeClick}
        onPointerDownCapture={box.onPointerDownCapture}
        onSelectionStart={box.onSelectionStart}
        onSelectionEnd={box.onSelectionEnd}
        onNodeDragStart={drag.onNodeDragStart}
        onNodeDragStop={drag.onNodeDragStop}
        minZoom={MIN_ZOOM}
        maxZoom={MAX_ZOOM}
        defaultViewport={INITIAL_VIEWPORT}
        snapToGrid={snapEnabled}
        snapGrid={SNAP_GRID}
        panOnScroll
        zoomOnScroll={false}
        zoomOnPinch
        zoomActivationKeyCode={CTRL_OR_COMMAND}
        panOnDrag={panMode}
        selectionOnDrag={!panMode}
        panActivationKeyCode={null}
        selectionKeyCode={null}
        selectionMode={ctrlHeld ? SelectionMode.Partial : SelectionMode.Full}
        multiSelectionKeyCode={CTRL_OR_COMMAND}
        nodeDragThreshold={CLICK_TOLERANCE_PX}
        connectionRadius={CONNECTION_RADIUS}
        deleteKeyCode="Delete"
        onlyRenderVisibleElements
        disableKeyboardA11y
        nodesFocusable={false}
        edgesFocusable={false}
        proOptions={PRO_OPTIONS}
      >
        <ComponentStores into={stores} />
        <FarViewportLayer />
        <GridDots />
        {children}
      </ReactFlow>
    </FarBandContext.Provider>
  );
}
