/**
 * The canvas store: the shown workflow's document, the only way to change it, and its undo history.
 * A change made while tracking is on records the document before it, unless the two count as equal.
 */

import { createStore, type StoreApi } from "zustand/vanilla";
import { connectionKey } from "../model/edges";
import { pruneMediaOrder } from "../model/mediaOrder";
import { normalizeDocument, type LoadedDocument } from "../model/normalize";
import type { CanvasDocument, CanvasEdge, CanvasNode, NodeData } from "../model/types";
import { NO_DRAFTS, withDrafted, withoutDrafted, withoutDrafts, type DraftedFields } from "../model/history/drafts";
import { documentsEqual } from "../model/history/equality";
import { takeSnapshot, type HistorySnapshot } from "../model/history/snapshot";
import { recordPast, stepBack, stepForward, type HistoryLine, type Move } from "../model/history/timeline";
import { applyEdgeChangesTo, type EdgeChange } from "./edgeChanges";
import { applyNodeChangesTo, type NodeChange } from "./nodeChanges";

export type ListUpdate<T> = T[] | ((current: T[]) => T[]);
export type NodePatch = Partial<Omit<CanvasNode, "id" | "data">> & { data?: Partial<NodeData> };

export interface CanvasStoreState extends HistoryLine, CanvasDocument {
  /** The workflow whose document this is; saves check it so one workflow never overwrites another. */
  workflowId: string;
  /** Ids of selected nodes in the order they were selected; may name nodes that are gone. */
  selectionOrder: string[];
  isTracking: boolean;
  /** Counts loaded documents, so that a compound edit begun before a load can tell and step aside. */
  documentLoads: number;
  /** The node fields open editors draft into, with their committed values: the history records those. */
  drafted: DraftedFields;

  setNodes(update: ListUpdate<CanvasNode>): void;
  setEdges(update: ListUpdate<CanvasEdge>): void;
  applyNodeChanges(changes: readonly NodeChange[]): void;
  applyEdgeChanges(changes: readonly EdgeChange[]): void;
  addNode(node: CanvasNode): void;
  addNodes(nodes: readonly CanvasNode[]): void;
  /** Locked nodes are kept; group members go only when their own ids are given too. */
  removeNodes(ids: readonly string[]): void;
  /** Edges joining ends that are already joined are skipped. */
  addEdge(edge: CanvasEdge): void;
  addEdges(edges: readonly CanvasEdge[]): void;
  removeEdges(ids: readonly string[]): void;
  /** Keys given as undefined are set to undefined, not deleted. */
  updateNodeData(id: string, patch: Partial<NodeData>): void;
  updateNode(id: string, patch: NodePatch): void;

  undo(steps?: number): void;
  redo(steps?: number): void;
  clear(): void;
  pause(): void;
  resume(): void;
  takeSnapshot(): HistorySnapshot;
  /** Records `snapshot` as the past state unless it equals the present document. */
  commitSnapshot(snapshot?: HistorySnapshot): void;
  setDataUntracked(id: string, patch: Partial<NodeData>): void;
  /** An editor opens on the node's fields, which hold `committed` until it records its change. */
  beginDrafting(id: string, committed: Partial<NodeData>): void;
  endDrafting(id: string, keys: readonly string[]): void;
  /** Shows the document with a fresh history: nothing recorded before carries over. */
  loadDocument(document: LoadedDocument, workflowId: string): void;
}

export type CanvasStore = StoreApi<CanvasStoreState>;

type DocumentPatch = Partial<Pick<CanvasStoreState, "nodes" | "edges" | "selectionOrder">>;

export function createCanvasStore(): CanvasStore {
  return createStore<CanvasStoreState>()((set, get) => {
    /** Every document change goes through here so that the history sees it. */
    const change = (patch: DocumentPatch) => {
      const before = get();
      const after: CanvasDocument = { nodes: patch.nodes ?? before.nodes, edges: patch.edges ?? before.edges };
      const documentReplaced = after.nodes !== before.nodes || after.edges !== before.edges;
      if (before.isTracking && documentReplaced && !documentsEqual(before, after)) {
        set({ ...patch, ...recordPast(before, takeSnapshot(withoutDrafts(before, before.drafted))) });
      } else {
        set(patch);
      }
    };

    const moveAlongHistory = (move: (line: HistoryLine, present: CanvasDocument) => Move | null) => {
      const state = get();
      const generating = state.nodes.filter((node) => node.data.generating === true).map((node) => node.id);
      const moved = move(state, withoutDrafts(state, state.drafted));
      if (!moved) return;
      set({
        ...moved.line,
        nodes: markGenerating(moved.document.nodes, new Set(generating)),
        edges: moved.document.edges,
      });
    };

    return {
      workflowId: "",
      nodes: [],
      edges: [],
      selectionOrder: [],
      pastStates: [],
      futureStates: [],
      isTracking: true,
      documentLoads: 0,
      drafted: NO_DRAFTS,

      setNodes: (update) => change({ nodes: resolve(update, get().nodes) }),
      setEdges: (update) => change({ edges: resolve(update, get().edges) }),

      applyNodeChanges: (changes) => {
        const next = applyNodeChangesTo(get(), changes);
        if (next) change(next);
      },

      applyEdgeChanges: (changes) => {
        if (changes.length === 0) return;
        const { edges, removed } = applyEdgeChangesTo(get().edges, changes);
        change({ edges, nodes: pruneMediaOrder(get().nodes, edges, removed) });
      },

      addNode: (node) => change({ nodes: [...get().nodes, node] }),
      addNodes: (nodes) => {
        if (nodes.length > 0) change({ nodes: [...get().nodes, ...nodes] });
      },

      removeNodes: (ids) => {
        const { nodes, edges, selectionOrder } = get();
        const wanted = new Set(ids);
        const gone = new Set(nodes.filter((n) => wanted.has(n.id) && n.data.locked !== true).map((n) => n.id));
        if (gone.size === 0) return;
        const keptEdges = edges.filter((edge) => !gone.has(edge.source) && !gone.has(edge.target));
        change({
          nodes: nodes.filter((node) => !gone.has(node.id)),
          edges: keptEdges.length === edges.length ? edges : keptEdges,
          selectionOrder: selectionOrder.filter((id) => !gone.has(id)),
        });
      },

      addEdge: (edge) => get().addEdges([edge]),
      addEdges: (newEdges) => {
        const edges = get().edges;
        const known = new Set(edges.map(connectionKey));
        const fresh = newEdges.filter((edge) => {
          const key = connectionKey(edge);
          if (known.has(key)) return false;
          known.add(key);
          return true;
        });
        if (fresh.length > 0) change({ edges: [...edges, ...fresh] });
      },

      removeEdges: (ids) => {
        const { nodes, edges } = get();
        const wanted = new Set(ids);
        const removed = edges.filter((edge) => wanted.has(edge.id));
        if (removed.length === 0) return;
        const remaining = edges.filter((edge) => !wanted.has(edge.id));
        change({ edges: remaining, nodes: pruneMediaOrder(nodes, remaining, removed) });
      },

      updateNodeData: (id, patch) => {
        const nodes = patchNode(get().nodes, id, { data: patch });
        if (nodes) change({ nodes });
      },
      updateNode: (id, patch) => {
        const nodes = patchNode(get().nodes, id, patch);
        if (nodes) change({ nodes });
      },

      undo: (steps = 1) => moveAlongHistory((line, present) => stepBack(line, present, steps)),
      redo: (steps = 1) => moveAlongHistory((line, present) => stepForward(line, present, steps)),
      clear: () => set({ pastStates: [], futureStates: [] }),
      pause: () => set({ isTracking: false }),
      resume: () => set({ isTracking: true }),
      takeSnapshot: () => takeSnapshot(withoutDrafts(get(), get().drafted)),
      commitSnapshot: (snapshot) => {
        if (!snapshot || documentsEqual(snapshot, get())) return;
        set(recordPast(get(), snapshot));
      },

      setDataUntracked: (id, patch) => {
        const nodes = patchNode(get().nodes, id, { data: patch });
        if (nodes) set({ nodes });
      },

      beginDrafting: (id, committed) => set({ drafted: withDrafted(get().drafted, id, committed) }),
      endDrafting: (id, keys) => set({ drafted: withoutDrafted(get().drafted, id, keys) }),

      loadDocument: (document, workflowId) => {
        const { nodes, edges } = normalizeDocument(document);
        set({
          workflowId,
          nodes,
          edges,
          selectionOrder: nodes.filter((node) => node.selected === true).map((node) => node.id),
          pastStates: [],
          futureStates: [],
          isTracking: true,
          documentLoads: get().documentLoads + 1,
          drafted: NO_DRAFTS,
        });
      },
    };
  });
}

function resolve<T>(update: ListUpdate<T>, current: T[]): T[] {
  return typeof update === "function" ? update(current) : update;
}

/** The node list with one node patched, or null when the id is unknown or nothing would change. */
function patchNode(nodes: CanvasNode[], id: string, patch: NodePatch): CanvasNode[] | null {
  const index = nodes.findIndex((node) => node.id === id);
  if (index < 0) return null;
  const node = nodes[index]!;
  const { data, ...own } = patch;
  if (!changesSomething(node, own) && (!data || !changesSomething(node.data, data))) return null;
  const next = nodes.slice();
  next[index] = { ...node, ...own, data: data ? { ...node.data, ...data } : node.data };
  return next;
}

function changesSomething(target: object, patch: object): boolean {
  const record = target as Record<string, unknown>;
  return Object.entries(patch).some(([key, value]) => !(key in record) || record[key] !== value);
}

function markGenerating(nodes: CanvasNode[], ids: ReadonlySet<string>): CanvasNode[] {
  if (ids.size === 0) return nodes;
  return nodes.map((node) =>
    ids.has(node.id) && node.data.generating !== true ? { ...node, data: { ...node.data, generating: true } } : node,
  );
}

/** The store of this page; it always shows one workflow. */
export const canvasStore: CanvasStore = createCanvasStore();

/** Whether the node is selected now, as the store has it: the drawn node may not show it yet. */
export function isNodeSelected(id: string): boolean {
  return canvasStore.getState().nodes.some((node) => node.id === id && node.selected === true);
}

export const selectCanUndo = (state: CanvasStoreState): boolean => state.pastStates.length > 0;
export const selectCanRedo = (state: CanvasStoreState): boolean => state.futureStates.length > 0;
