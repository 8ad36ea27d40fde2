// Splits an inspector timeline (Timeline.eventRecorded records) into frames: a frame starts with
// the run-loop turn that fires the animation-frame callbacks and lasts until the next such turn.
// Each record's own time (its duration less its children's) goes to one kind of work; the own
// time of a run-loop turn is "rest" (compositing updates, layer positions) before its last paint
// and "flush" (handing the painted layers over) after it.

const KIND_OF = {
  RecalculateStyles: "style",
  Layout: "layout",
  Paint: "paint",
  Composite: "composite",
};
const SCRIPT = new Set(["FireAnimationFrame", "FunctionCall", "EventDispatch", "TimerFire", "ObserverCallback", "EvaluateScript"]);
const TURN = "RenderingFrame";
export const KINDS = ["script", "style", "layout", "paint", "composite", "rest", "flush"];

const kindOf = (type) => KIND_OF[type] ?? (SCRIPT.has(type) ? "script" : "rest");
const duration = (record) => Math.max(0, (record.endTime ?? record.startTime) - record.startTime) * 1000;

function addOwnTimes(record, into) {
  const children = record.children ?? [];
  const own = Math.max(0, duration(record) - children.reduce((sum, child) => sum + duration(child), 0));
  const paints = children.filter((child) => child.type === "Paint" && child.endTime);
  if (record.type === TURN && paints.length) {
    const flush = (record.endTime - Math.max(...paints.map((paint) => paint.endTime))) * 1000;
    into.flush += Math.min(own, flush);
    into.rest += Math.max(0, own - flush);
  } else {
    into[kindOf(record.type)] += own;
  }
  if (record.type === "Paint" && record.data?.clip) {
    const [x1, y1, x2, , , y3] = record.data.clip;
    into.paintArea += Math.abs((x2 - x1) * (y3 - y1));
  }
  for (const child of children) addOwnTimes(child, into);
}

const firesAnimationFrame = (record) => (record.children ?? []).some((child) => child.type === "FireAnimationFrame");

/** Per frame: its total (ms, to the next frame's start), the ms of each kind of work and the area painted (px). */
export function frameBreakdowns(records) {
  const turns = [...records].sort((a, b) => a.startTime - b.startTime);
  const starts = turns.filter(firesAnimationFrame).map((turn) => turn.startTime);
  const frames = starts.slice(0, -1).map((start, at) => ({
    start,
    total: (starts[at + 1] - start) * 1000,
    ...Object.fromEntries(KINDS.map((kind) => [kind, 0])),
    paintArea: 0,
  }));
  let at = 0;
  for (const turn of turns) {
    while (at + 1 < frames.length && turn.startTime >= frames[at + 1].start) at++;
    if (frames[at] && turn.startTime >= frames[at].start) addOwnTimes(turn, frames[at]);
  }
  return frames;
}

/** Time in no record: the main thread waiting (for the compositor, or for a processor). */
const idleOf = (frame) => Math.max(0, frame.total - KINDS.reduce((sum, kind) => sum + frame[kind], 0));
const row = (cells) => cells.map((cell) => String(cell).padStart(10)).join("");
const figure = (value) => value.toFixed(1);
const cellsOf = (label, frame) => [label, figure(frame.total), ...KINDS.map((kind) => figure(frame[kind])), figure(idleOf(frame)), Math.round(frame.paintArea)];

function averageOf(frames) {
  const sum = Object.fromEntries(["total", ...KINDS, "paintArea"].map((key) => [key, 0]));
  for (const frame of frames) for (const key of Object.keys(sum)) sum[key] += frame[key];
  return Object.fromEntries(Object.entries(sum).map(([key, value]) => [key, value / Math.max(1, frames.length)]));
}

/** The slowest frames one by one, then the averages of the frames over and under `limit` ms, then the run. */
export function breakdownTable(frames, { limit = 33, slowest = 12 } = {}) {
  const lines = [row(["frame", "total", ...KINDS, "idle", "paint px"])];
  const bySlowness = frames.map((frame, at) => ({ ...frame, at })).sort((a, b) => b.total - a.total);
  for (const frame of bySlowness.slice(0, slowest)) lines.push(row(cellsOf(`#${frame.at}`, frame)));
  const over = frames.filter((frame) => frame.total > limit);
  const under = frames.filter((frame) => frame.total <= limit);
  lines.push(row(cellsOf(`>${limit}:${over.length}`, averageOf(over))));
  lines.push(row(cellsOf(`<=${limit}:${under.length}`, averageOf(under))));
  const all = averageOf(frames);
  lines.push(`run: ${frames.length} frames; painted ${Math.round((all.paintArea * frames.length) / 1e6)} Mpx in ${figure(all.paint * frames.length)} ms`);
  return lines.join("\n");
}
