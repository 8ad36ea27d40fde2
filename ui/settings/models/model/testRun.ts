// What the test buttons of the code pieces send and show.

import { textStart } from "@/kit";
import type { CustomModel, CustomModelVar } from "../../wiring/records";
import { definitionKeys } from "./modelRecord";

export type CodePiece = "createTask" | "getResult";

export interface RunAnswer {
  status: number;
  ok: boolean;
  extracted: unknown;
}

export type PieceResult = { running: true } | { status: number; ok: boolean; output: string } | { error: string };

/** The table as the code sees it: list keys as lists, empty rows left out. */
export function testVariables(model: CustomModel): { vars: CustomModelVar[]; extra: Record<string, unknown> } {
  const listKeys = new Set(definitionKeys(model.paramsJson).filter((k) => k.array).map((k) => k.key));
  const vars = model.vars.flatMap(({ key, value }): CustomModelVar[] => {
    if (listKeys.has(key.trim()) || Array.isArray(value)) {
      const listed = (Array.isArray(value) ? value : [value]).filter((item) => item.trim() !== "");
      return listed.length > 0 ? [{ key, value: listed }] : [];
    }
    return value.trim() === "" ? [] : [{ key, value }];
  });
  return { vars, extra: model.multiImage ? { n: 1 } : {} };
}

/** The result box shows the start of a long result: laying out megabytes of text holds the page. */
export const RESULT_SHOWN_CHARS = 20_000;

function shownOutput(output: string): string {
  if (output.length <= RESULT_SHOWN_CHARS) return output;
  return `${textStart(output, RESULT_SHOWN_CHARS)}\n…（结果共 ${output.length} 字，只显示前 ${RESULT_SHOWN_CHARS} 字）`;
}

export function answerResult(answer: RunAnswer): PieceResult {
  const output = typeof answer.extracted === "string" ? answer.extracted : JSON.stringify(answer.extracted, null, 2) ?? String(answer.extracted);
  return { status: answer.status, ok: answer.ok, output: shownOutput(output) };
}

/** The first line of a finished test: "HTTP 200 · 成功". */
export const statusLine = (result: { status: number; ok: boolean }) => `HTTP ${result.status} · ${result.ok ? "成功" : "非 2xx"}`;
