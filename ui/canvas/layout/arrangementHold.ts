/**
 * An arrangement kept while its nodes take their sizes. Media nodes grow to their media's size only
 * once the file is stored and the node drawn, so nodes arranged right after a bulk import would be
 * spaced for their default size and then cover each other. Until the user changes the canvas
 * (anything the history records: an edit, an undo, a redo, or an edit still under way, such as a
 * resize by its handle) or another document is shown, each size
 * change of the arranged nodes arranges them again, as part of the arrangement's own undo step.
 */

import { beginCompoundEdit } from "../store/compoundEdit";
import { storeGroupsHoldingMembers } from "../store/memberPlaces";
import type { CanvasStore, CanvasStoreState } from "../store/canvasStore";
import { arrangeTargets, type Arrangement } from "./model/arrange";
import { layoutBoxes, storedPositions } from "./model/geometry";

const holds = new WeakMap<CanvasStore, () => void>();

/** The arranged nodes' sizes, as one text to compare. */
function sizesOf(state: CanvasStoreState, ids: readonly string[]): string {
  const wanted = new Set(ids);
  const operands = state.nodes.filter((node) => wanted.has(node.id));
  return layoutBoxes(state.nodes, operands)
    .map((box) => `${box.id}:${box.width}x${box.height}`)
    .join(" ");
}

function arrangeAgain(store: CanvasStore, arrangement: Arrangement, ids: readonly string[]): void {
  const { nodes } = store.getState();
  const wanted = new Set(ids);
  const boxes = layoutBoxes(nodes, nodes.filter((node) => wanted.has(node.id)));
  if (boxes.length < 2) return;
  const positions = storedPositions(nodes, arrangeTargets(boxes, arrangement));
  if (positions.size === 0) return;
  const edit = beginCompoundEdit(store);
  for (const [id, position] of positions) store.getState().updateNode(id, { position });
  storeGroupsHoldingMembers(store, positions.keys());
  edit.cancel();
}

/** Holds the arrangement just made of `ids`; a later arrangement replaces the hold. */
export function holdArrangement(store: CanvasStore, arrangement: Arrangement, ids: readonly string[]): void {
  holds.get(store)?.();
  const start = store.getState();
  const { pastStates, futureStates, documentLoads } = start;
  let sizes = sizesOf(start, ids);
  let due = false;
  const release = () => {
    unsubscribe();
    if (holds.get(store) === release) holds.delete(store);
  };
  const unsubscribe = store.subscribe((state) => {
    if (state.pastStates !== pastStates || state.futureStates !== futureStates || state.documentLoads !== documentLoads) {
      release();
      return;
    }
    if (due) return;
    due = true;
    // After the change that is being made (a size write is an edit of its own) has closed.
    queueMicrotask(() => {
      due = false;
      if (holds.get(store) !== release) return;
      // An edit still open now is the user's own (a node being resized): theirs to place.
      if (!store.getState().isTracking) {
        release();
        return;
      }
      const now = sizesOf(store.getState(), ids);
      if (now === sizes) return;
      sizes = now;
      arrangeAgain(store, arrangement, ids);
    });
  });
  holds.set(store, release);
}
