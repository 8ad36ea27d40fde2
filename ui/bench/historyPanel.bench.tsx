// @vitest-environment happy-dom
/**
 * What one canvas change costs while the history panel is open, at 100 entries on 5,000 nodes: the
 * store change and the panel's update, drawn. Baseline: the same change on an identical store whose
 * panel is closed, measured in turn with it so that both see the same machine load. Run with
 * `NODE_ENV=production npx vitest bench --run` from ui/ (React's development build checks far more
 * than the application's build does).
 */

import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { bench, describe } from "vitest";
import { HistoryPanel } from "../canvas/components/HistoryPanel";
import { HISTORY_LIMIT } from "../canvas/model/history/timeline";
import { createCanvasStore, type CanvasStore } from "../canvas/store/canvasStore";
import { createReport, makeDocument, median } from "./figures";

type Change = (store: CanvasStore, tick: number) => void;

const nodeIdAt = (store: CanvasStore, i: number) => store.getState().nodes[(i * 37) % 5000]!.id;

const changes: Record<string, Change> = {
  "select a node": (store, tick) => {
    const id = nodeIdAt(store, tick);
    store.getState().applyNodeChanges([{ type: "select", id, selected: !store.getState().selectionOrder.includes(id) }]);
  },
  "edit a node, one more entry": (store, tick) => store.getState().updateNodeData(nodeIdAt(store, tick), { prompt: `p${tick}` }),
};

function storeWithFullHistory(): CanvasStore {
  const store = createCanvasStore();
  store.getState().loadDocument(makeDocument(5000), "wf");
  for (let i = 0; i < HISTORY_LIMIT; i++) store.getState().updateNodeData(nodeIdAt(store, i), { prompt: `edit ${i}` });
  return store;
}

function timed(work: () => void): number {
  const start = performance.now();
  work();
  return performance.now() - start;
}

/** Prints the figures; answers a store whose panel is open, for the bench loop. */
function measure(): CanvasStore {
  const closedStore = storeWithFullHistory();
  const openStore = storeWithFullHistory();
  const anchor = document.createElement("button");
  const host = document.createElement("div");
  document.body.append(anchor, host);
  flushSync(() =>
    createRoot(host).render(
      <HistoryPanel store={openStore} anchor={anchor} onClose={() => {}} onSaveNow={() => {}} pushEscapeHandler={() => () => {}} />,
    ),
  );
  if (host.querySelectorAll("li").length !== HISTORY_LIMIT + 1) throw new Error("the panel does not show every entry");

  const report = createReport();
  for (const [name, change] of Object.entries(changes)) {
    const closed: number[] = [];
    const open: number[] = [];
    for (let run = 0; run < 63; run++) {
      tick++;
      closed.push(timed(() => change(closedStore, tick)));
      open.push(timed(() => flushSync(() => change(openStore, tick))));
    }
    report.figure(`panel open: ${name}`, median(open.slice(3)), "ms", 16, "panel closed", median(closed.slice(3)));
  }
  report.print("history panel, 100 entries on 5,000 nodes (median)");
  return openStore;
}

let tick = 0;
// React's development build checks far more than the application's build does; its figures would
// say little about the application.
// React's development build checks far more than the application's build does; its figures would
// say little about the application.
const productionReact = process.env.NODE_ENV === "production";

describe.runIf(productionReact)("history panel (run with NODE_ENV=production)", () => {
  // A skipped suite is still collected.
  if (!productionReact) return;
  const openStore = measure();
  bench("select a node with the panel open", () => flushSync(() => changes["select a node"]!(openStore, ++tick)));
});
