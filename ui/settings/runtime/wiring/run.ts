// Running one piece of model code: evaluated in the sandbox, its request filled and sent by the
// page through the HTTP probe, the answer handed back to the sandbox for its extractor.

import { CustomModelError } from "@/backend";
import { httpProbe, PROBE_BODY_MAX_BYTES } from "@/native";
import type { CustomModelVar } from "@/persistence";
import { answerCut, missingVariables, RuntimeMessage } from "../model/messages";
import { fillRequest, responseValue } from "../model/probeRequest";
import { DEFAULT_SANDBOX_LIMITS, type SandboxLimits } from "../model/sandboxProtocol";
import { placeholderTexts, variableMap, type VariableMap } from "../model/variables";
import { SandboxRun } from "./sandbox";

export interface CustomRunResult {
  status: number;
  ok: boolean;
  /** The extractor's result, or the response value when the code has no extractor. */
  extracted: unknown;
  raw: string;
}

export async function runCustomModelCode(
  code: string,
  vars: readonly CustomModelVar[],
  extra: Readonly<VariableMap> = {},
  limits: Partial<SandboxLimits> = {},
): Promise<CustomRunResult> {
  const trimmed = code.trim();
  if (trimmed === "") throw new CustomModelError(RuntimeMessage.EMPTY_CODE);
  const map = variableMap(vars, extra);
  const sandbox = new SandboxRun({ ...DEFAULT_SANDBOX_LIMITS, ...limits });
  try {
    const evaluated = await sandbox.evaluate(trimmed, map);
    const { request, missing } = fillRequest(evaluated.request, placeholderTexts(map));
    if (missing.length > 0) throw missingVariables(missing);
    const response = await httpProbe(request);
    if (response.truncated) throw answerCut(response.status, response.truncated, PROBE_BODY_MAX_BYTES);
    const value = responseValue(response.body);
    const extracted = evaluated.hasExtractor ? await sandbox.extract(value) : value;
    return { status: response.status, ok: response.ok, extracted, raw: response.body };
  } finally {
    sandbox.close();
  }
}
