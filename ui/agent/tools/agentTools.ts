// The four tools through which the agent reads and changes the shown canvas. Every change goes
// through the canvas store, so it is undone and saved like the user's own.

import { buildNewNode, draftedFieldsOf, makeEdge, type CanvasNode, type CanvasStore, type MediaRef, type PublishedViewport } from "@/canvas";
import { isRecord, type JsonRecord } from "@/kit";
import type { ToolCallId, ToolErrorCode } from "../socket/model/outgoing";
import { isCreatableType, readCreateRequest } from "./model/createArgs";
import { labelRefusal } from "./model/labelArg";
import { contentAnswerRefusal, contentEntryBytes, inlineContent, jsonTextBytes, scriptFileOf } from "./model/nodeContent";
import { nodeReference } from "./model/nodeReference";
import { placeNewNode, type CanvasRects } from "./model/placement";
import { planUpdate } from "./model/updatePatch";
import { addTokens, type TokenTotalsStore } from "./store/tokenTotals";

export interface ToolAnswers {
  toolCompleted(toolCallId: ToolCallId, result: unknown): void;
  toolFailed(toolCallId: ToolCallId, errorCode: ToolErrorCode, message: string): void;
}

/** The workflow's script files as the tools reach them. */
export interface ToolScripts {
  /** The start of the file's text; rejects when the workflow holds no such file or it cannot be read. */
  read(workflowId: string, md5: string): Promise<string>;
  /** The fewest bytes a read of the file takes in an answer; 0 when the workflow holds no such file. */
  answerBytesAtLeast(workflowId: string, md5: string): number;
  /** Stores `text` as a new file named like `current`; answers the new file. */
  write(workflowId: string, text: string, current: MediaRef): Promise<MediaRef>;
}

export interface ToolDeps {
  store: CanvasStore;
  /** Whether the window shows the canvas the store holds: on the home view, or while another workflow loads, it does not. */
  canvasOpen(): boolean;
  /** Whether the window's last save has been taken: a change now would never reach the file. */
  windowClosing(): boolean;
  viewport(): PublishedViewport | null;
  /** Kept from call to call, so that a burst of creations does not index the whole canvas each time. */
  rects: CanvasRects;
  workflowId(): string;
  scripts: ToolScripts;
  answers: ToolAnswers;
  /** Tells the user that an update of this node was refused because they are editing it. */
  editingRefused(node: CanvasNode): void;
  tokens: TokenTotalsStore;
  uuid?: () => string;
}

export class ToolFailure extends Error {
  constructor(
    readonly code: ToolErrorCode,
    message: string,
  ) {
    super(message);
  }
}

/** A tool's answer, or `silent` for a tool that never answers. */
type ToolResult = { value: unknown } | "silent";
type Tool = (args: JsonRecord, deps: ToolDeps) => Promise<ToolResult> | ToolResult;

const json = (value: unknown) => JSON.stringify(value) ?? String(value);

/** Arguments beyond their bounds change nothing; the protocol's nearest code says nothing was written. */
function refuseOverlongArgs(args: JsonRecord): void {
  const refusal = labelRefusal(args.label);
  if (refusal !== null) throw new ToolFailure("write_failed", refusal);
}

/** The tools work on the canvas the user sees; a hidden one would be changed and saved unseen. */
function requireCanvas(deps: ToolDeps, code: ToolErrorCode): void {
  if (!deps.canvasOpen()) throw new ToolFailure(code, "No canvas is open");
}

export const WINDOW_CLOSING_MESSAGE = "The window is closing; nothing was changed";

/** A change of the shown canvas that will reach its file, unless the window is closing. */
function requireWritableCanvas(deps: ToolDeps, code: ToolErrorCode): void {
  requireCanvas(deps, code);
  if (deps.windowClosing()) throw new ToolFailure("write_failed", WINDOW_CLOSING_MESSAGE);
}

function findNode(deps: ToolDeps, id: string): CanvasNode | undefined {
  return deps.store.getState().nodes.find((node) => node.id === id);
}

async function getNodeContent(args: JsonRecord, deps: ToolDeps): Promise<ToolResult> {
  const given = args.node_ids;
  const ids = Array.isArray(given) ? given.filter((id): id is string => typeof id === "string") : [];
  if (ids.length === 0) {
    throw new ToolFailure(
      "node_not_found",
      Array.isArray(given) ? `No valid node_ids for ids: ${given.join(", ")}` : `Missing or invalid node_ids in args: ${json(args)}`,
    );
  }
  requireCanvas(deps, "node_not_found");
  const byId = new Map(deps.store.getState().nodes.map((node) => [node.id, node]));
  const nodes = ids.flatMap((id) => byId.get(id) ?? []);
  if (nodes.length === 0) throw new ToolFailure("node_not_found", `No nodes found for ids: ${ids.join(", ")}`);
  const workflowId = deps.workflowId();
  const distinct = [...new Set(nodes)];
  const references = new Map(distinct.map((node) => [node, nodeReference(node)]));
  // Sized before anything is read or built; the stored size of a script may be stale, so the texts
  // read are measured again.
  const refuseOverlong = (contextBytes: (node: CanvasNode) => number) => {
    const sizes = new Map(distinct.map((node) => [node, contentEntryBytes(references.get(node)!, contextBytes(node))]));
    const refusal = contentAnswerRefusal(nodes, sizes);
    if (refusal !== null) throw new ToolFailure("write_failed", refusal);
  };
  refuseOverlong((node) => {
    const script = scriptFileOf(node);
    return script === null ? jsonTextBytes(inlineContent(node)) : deps.scripts.answerBytesAtLeast(workflowId, script.md5);
  });
  // Each node's content once, however often it is asked for.
  const contexts = new Map(
    await Promise.all(
      distinct.map(async (node) => {
        const script = scriptFileOf(node);
        const context = script === null ? inlineContent(node) : await deps.scripts.read(workflowId, script.md5).catch(() => "");
        return [node, context] as const;
      }),
    ),
  );
  refuseOverlong((node) => jsonTextBytes(contexts.get(node)!));
  return { value: nodes.map((node) => ({ ...references.get(node)!, context: contexts.get(node)! })) };
}

function createCanvasNode(args: JsonRecord, deps: ToolDeps): ToolResult {
  if (!isCreatableType(args.node_type)) {
    throw new ToolFailure("invalid_node_type", `Unknown or invalid node_type: ${json(args.node_type)}`);
  }
  requireWritableCanvas(deps, "write_failed");
  refuseOverlongArgs(args);
  const request = readCreateRequest(args.node_type, args);
  const { nodes } = deps.store.getState();
  const position = placeNewNode(deps.rects.of(nodes), request.size, request.sourceId, deps.viewport());
  const node = buildNewNode(request.type, position, request.data, nodes, deps.uuid);
  deps.store.getState().addNode(node);
  // An edge to a node that does not exist would dangle in the document.
  if (request.sourceId !== null && findNode(deps, request.sourceId)) {
    const edge = makeEdge(request.sourceId, node.id, deps.uuid);
    // Nothing joins the new node yet, so the store's check for a second edge between the same ends
    // (which reads every edge, and made a burst of creations on a large canvas slow) is skipped.
    deps.store.getState().setEdges((edges) => [...edges, edge]);
  }
  return { value: { node_id: node.id } };
}

/**
 * While the user's editor is open on a node's text, the text is theirs: the agent's would be typed
 * over unseen, or would type over theirs. The agent is told to try again later, and the user is told.
 */
function refuseEditedFields(deps: ToolDeps, node: CanvasNode, fields: readonly string[]): void {
  const edited = draftedFieldsOf(deps.store.getState(), node.id).filter((field) => fields.includes(field));
  if (edited.length === 0) return;
  deps.editingRefused(node);
  throw new ToolFailure(
    "write_failed",
    `Node ${node.id} is being edited by the user (${edited.join(", ")}); nothing was changed. Try again once they have closed its editor.`,
  );
}

async function updateCanvasNode(args: JsonRecord, deps: ToolDeps): Promise<ToolResult> {
  const id = args.node_id;
  if (typeof id !== "string" || id === "") {
    throw new ToolFailure("node_not_found", `Missing or invalid node_id in args: ${json(args)}`);
  }
  requireWritableCanvas(deps, "node_not_found");
  const missing = () => new ToolFailure("node_not_found", `No node found for id: ${id}`);
  const node = findNode(deps, id);
  if (!node) throw missing();
  refuseOverlongArgs(args);
  const plan = planUpdate(node, args);
  refuseEditedFields(deps, node, plan.fields);
  const script = scriptFileOf(node);
  if (plan.scriptText !== null && script !== null) {
    const loadsBefore = deps.store.getState().documentLoads;
    try {
      plan.patch.script = await deps.scripts.write(deps.workflowId(), plan.scriptText, script);
    } catch (error) {
      const reason = error instanceof Error ? error.message : String(error);
      throw new ToolFailure("write_failed", `Failed to write script content for node ${id}: ${reason}`);
    }
    // The write takes a while: the node may have been deleted, another workflow shown or the canvas left meanwhile.
    requireWritableCanvas(deps, "node_not_found");
    const written = findNode(deps, id);
    if (deps.store.getState().documentLoads !== loadsBefore || !written) throw missing();
    refuseEditedFields(deps, written, plan.fields);
  }
  if (plan.fields.length > 0) deps.store.getState().updateNodeData(id, plan.patch);
  return { value: { node_id: id, updated_fields: plan.fields } };
}

function token(args: JsonRecord, deps: ToolDeps): ToolResult {
  addTokens(deps.tokens, args.input_tokens, args.output_tokens);
  return "silent";
}

const TOOLS: Readonly<Record<string, Tool>> = {
  get_node_content: getNodeContent,
  create_canvas_node: createCanvasNode,
  update_canvas_node: updateCanvasNode,
  token,
};

/**
 * Runs the named tool; with `answer` set, reports its result or failure under the call's id. A tool
 * that finishes at once is answered at once, before the page draws its change.
 */
export function runAgentTool(name: unknown, toolCallId: unknown, answer: boolean, args: unknown, deps: ToolDeps): Promise<void> | void {
  if (typeof name !== "string" || !Object.hasOwn(TOOLS, name)) return;
  // The agent matches answers by the id exactly as it wrote it, whatever JSON value that is.
  const callId: ToolCallId = toolCallId;
  const completed = (outcome: ToolResult) => {
    if (answer && outcome !== "silent") sendAnswer(() => deps.answers.toolCompleted(callId, outcome.value));
  };
  const failed = (error: unknown) => {
    if (!(error instanceof ToolFailure)) throw error;
    if (answer) sendAnswer(() => deps.answers.toolFailed(callId, error.code, error.message));
  };
  let outcome: Promise<ToolResult> | ToolResult;
  try {
    outcome = TOOLS[name]!(isRecord(args) ? args : {}, deps);
  } catch (error) {
    return failed(error);
  }
  if (outcome instanceof Promise) return outcome.then(completed, failed);
  completed(outcome);
}

/** An answer that cannot be sent (the connection closed meanwhile) is lost. */
function sendAnswer(send: () => void): void {
  try {
    send();
  } catch {
    // Nothing to report it to.
  }
}
